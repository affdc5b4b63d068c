// PROJ's context and objects, released on every path through the functions
// of the PROJ module they were made with. An object must be released before
// the context it was made in.
#pragma once

#include <memory>

#include "convert/coords/ProjFunctions.h"

namespace dravik {

struct ProjContextDestroyer {
  const ProjFunctions* proj = nullptr;
  void operator()(PJ_CONTEXT* context) const noexcept { proj->contextDestroy(context); }
};
struct ProjObjectDestroyer {
  const ProjFunctions* proj = nullptr;
  void operator()(PJ* object) const noexcept { proj->destroy(object); }
};
struct ProjListDestroyer {
  const ProjFunctions* proj = nullptr;
  void operator()(PJ_OBJ_LIST* list) const noexcept { proj->listDestroy(list); }
};
using ProjContextPtr = std::unique_ptr<PJ_CONTEXT, ProjContextDestroyer>;
using ProjObjectPtr = std::unique_ptr<PJ, ProjObjectDestroyer>;
using ProjListPtr = std::unique_ptr<PJ_OBJ_LIST, ProjListDestroyer>;

}  // namespace dravik
