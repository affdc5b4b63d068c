// GEOS through its reentrant C interface: a context of the caller's own (no
// state shared with any other user of the library in the process) and the
// geometries made in it, each released by its owner.
#pragma once

#include <geos_c.h>

#include <memory>
#include <string>

namespace dravik {

class GeosContext {
 public:
  GeosContext();
  ~GeosContext();
  GeosContext(const GeosContext&) = delete;
  GeosContext& operator=(const GeosContext&) = delete;

  GEOSContextHandle_t Get() const { return handle_; }
  // What GEOS said of its last failure; empty when it said nothing.
  const std::string& LastError() const { return lastError_; }

 private:
  static void KeepError(const char* message, void* context);

  GEOSContextHandle_t handle_;
  std::string lastError_;
};

// A geometry made in a context, destroyed with it.
class GeosGeometry {
 public:
  GeosGeometry() = default;
  GeosGeometry(const GeosContext& context, GEOSGeometry* geometry)
      : context_(&context), geometry_(geometry) {}
  GeosGeometry(GeosGeometry&& other) noexcept
      : context_(other.context_), geometry_(other.geometry_) {
    other.geometry_ = nullptr;
  }
  GeosGeometry& operator=(GeosGeometry&& other) noexcept {
    if (this != &other) {
      Reset();
      context_ = other.context_;
      geometry_ = other.geometry_;
      other.geometry_ = nullptr;
    }
    return *this;
  }
  ~GeosGeometry() { Reset(); }

  const GEOSGeometry* Get() const { return geometry_; }
  explicit operator bool() const { return geometry_ != nullptr; }
  // Hands the geometry to GEOS, which then owns it (a ring given to a polygon).
  GEOSGeometry* Release() {
    GEOSGeometry* geometry = geometry_;
    geometry_ = nullptr;
    return geometry;
  }

 private:
  void Reset() {
    if (geometry_ != nullptr) GEOSGeom_destroy_r(context_->Get(), geometry_);
    geometry_ = nullptr;
  }

  const GeosContext* context_ = nullptr;
  GEOSGeometry* geometry_ = nullptr;
};

// A geometry prepared for many tests against it; it must not outlive the
// geometry it was made from.
class GeosPrepared {
 public:
  GeosPrepared(const GeosContext& context, const GeosGeometry& geometry);
  ~GeosPrepared();
  GeosPrepared(const GeosPrepared&) = delete;
  GeosPrepared& operator=(const GeosPrepared&) = delete;

  const GEOSPreparedGeometry* Get() const { return prepared_; }

 private:
  const GeosContext& context_;
  const GEOSPreparedGeometry* prepared_;
};

}  // namespace dravik
