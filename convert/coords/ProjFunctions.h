// The PROJ functions that a reprojection calls, reached through a small
// module that links PROJ: a run that does not reproject never loads PROJ
// and the forty-odd libraries it brings, whose loading is most of a short
// run's start.
#pragma once

#include <proj.h>

namespace dravik {

struct ProjFunctions {
  decltype(&proj_context_create) contextCreate;
  decltype(&proj_context_destroy) contextDestroy;
  decltype(&proj_log_func) logFunc;
  decltype(&proj_context_set_enable_network) setEnableNetwork;
  decltype(&proj_context_get_database_path) getDatabasePath;
  decltype(&proj_create) create;
  decltype(&proj_is_crs) isCrs;
  decltype(&proj_destroy) destroy;
  decltype(&proj_get_name) getName;
  decltype(&proj_create_crs_to_crs_from_pj) createCrsToCrsFromPj;
  decltype(&proj_normalize_for_visualization) normalizeForVisualization;
  decltype(&proj_trans_generic) transGeneric;
  decltype(&proj_trans_bounds) transBounds;
  decltype(&proj_context_guess_wkt_dialect) guessWktDialect;
  decltype(&proj_create_from_name) createFromName;
  decltype(&proj_list_get_count) listGetCount;
  decltype(&proj_list_get) listGet;
  decltype(&proj_list_destroy) listDestroy;
  decltype(&proj_get_id_auth_name) getIdAuthName;
  decltype(&proj_get_id_code) getIdCode;
};

// The module's one entry point, found by this name.
using GetProjFunctions = const ProjFunctions* (*)();
inline constexpr const char* kGetProjFunctionsSymbol = "dravik_get_proj_functions";

}  // namespace dravik
