// PROJ's context and objects, released on every path. An object must be
// released before the context it was made in.
#pragma once

#include <proj.h>

#include <memory>

namespace dravik {

struct ProjContextDestroyer {
  void operator()(PJ_CONTEXT* context) const noexcept { proj_context_destroy(context); }
};
struct ProjObjectDestroyer {
  void operator()(PJ* object) const noexcept { proj_destroy(object); }
};
using ProjContextPtr = std::unique_ptr<PJ_CONTEXT, ProjContextDestroyer>;
using ProjObjectPtr = std::unique_ptr<PJ, ProjObjectDestroyer>;

}  // namespace dravik
