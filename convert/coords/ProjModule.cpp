// The module that links PROJ; see ProjFunctions.h.
#include "convert/coords/ProjFunctions.h"

// C linkage keeps the name unmangled and default visibility exports it, so dlsym can find it by
// kGetProjFunctionsSymbol.
extern "C" __attribute__((visibility("default"))) const dravik::ProjFunctions*
dravik_get_proj_functions() {
  // Filled by position: the entries must keep the order of the members of ProjFunctions. Static,
  // so the returned pointer stays valid after the call.
  static const dravik::ProjFunctions functions{
      &proj_context_create,
      &proj_context_destroy,
      &proj_log_func,
      &proj_context_set_enable_network,
      &proj_context_get_database_path,
      &proj_create,
      &proj_is_crs,
      &proj_destroy,
      &proj_get_name,
      &proj_create_crs_to_crs_from_pj,
      &proj_normalize_for_visualization,
      &proj_trans_generic,
      &proj_trans_bounds,
      &proj_context_guess_wkt_dialect,
      &proj_create_from_name,
      &proj_list_get_count,
      &proj_list_get,
      &proj_list_destroy,
      &proj_get_id_auth_name,
      &proj_get_id_code,
  };
  return &functions;
}
