// PROJ for one reprojection: the module that links it (see ProjFunctions.h),
// loaded from where it is installed beside the programs. Once loaded it stays
// in the process, so a second reprojection finds it at once; each
// ProjLibrary still holds and releases its own reference.
#pragma once

#include <string>

#include "convert/coords/ProjFunctions.h"

namespace dravik {

class ProjLibrary {
 public:
  // Raises EConversionError naming the module when it cannot be loaded.
  ProjLibrary();
  ~ProjLibrary();
  ProjLibrary(const ProjLibrary&) = delete;
  ProjLibrary& operator=(const ProjLibrary&) = delete;

  const ProjFunctions& Functions() const { return *functions_; }

  // Where the module is looked for: its place relative to the running
  // program, the same in the build tree as installed.
  static std::string ModulePath();

 private:
  void* handle_ = nullptr;
  const ProjFunctions* functions_ = nullptr;
};

}  // namespace dravik
