/*
 * Ties GEOS's handles to the lifetime of C++ objects, turning a failed start or preparation into
 * bad_alloc.
 */
#include "convert/clip/GeosHandles.h"

#include <new>

namespace dravik {

GeosContext::GeosContext() : handle_(GEOS_init_r()) {
  if (handle_ == nullptr) throw std::bad_alloc();
  // GEOS keeps `this` for its later calls, so a context must stay at its address; it cannot be
  // copied.
  GEOSContext_setErrorMessageHandler_r(handle_, &GeosContext::KeepError, this);
}

GeosContext::~GeosContext() {
  GEOS_finish_r(handle_);
}

void GeosContext::KeepError(const char* message, void* context) {
  static_cast<GeosContext*>(context)->lastError_ = message != nullptr ? message : "";
}

GeosPrepared::GeosPrepared(const GeosContext& context, const GeosGeometry& geometry)
    : context_(context), prepared_(GEOSPrepare_r(context.Get(), geometry.Get())) {
  if (prepared_ == nullptr) throw std::bad_alloc();
}

GeosPrepared::~GeosPrepared() {
  GEOSPreparedGeom_destroy_r(context_.Get(), prepared_);
}

}  // namespace dravik
