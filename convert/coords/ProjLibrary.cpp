/*
 * Loads the PROJ module by a path built from the running program's own folder and takes its
 * function table; the constructor either completes with both or throws.
 */
#include "convert/coords/ProjLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "convert/ConversionError.h"
#include "rtl/InOutError.h"
#include "rtl/PathExt.h"

namespace dravik {
namespace {

std::string ProgramFolder() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink cuts a long path without an error and adds no terminator, so a result that fills all
  // 4096 bytes is treated as cut.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
    throw EInOutError::FromErrno(n < 0 ? errno : ENAMETOOLONG, IoOperation::kOpen,
                                 "/proc/self/exe");
  }
  return SplitFolderAndName(std::string(path.data(), static_cast<std::size_t>(n))).first;
}

// The loader's reason for the last failure.
std::string LoadError() {
  // dlerror returns null when no error is pending, and a std::string must not be built from null.
  const char* error = ::dlerror();
  return error != nullptr ? error : "";
}

[[noreturn]] void ThrowNotLoaded(const std::string& reason, const std::string& path) {
  throw EConversionError("座標変換のライブラリ (PROJ) を読み込めません（" + reason + "）", path);
}

}  // namespace

std::string ProjLibrary::ModulePath() {
  return ProgramFolder() + "/" DRAVIK_PROJ_MODULE_FROM_PROGRAM;
}

ProjLibrary::ProjLibrary() {
  const std::string path = ModulePath();
  // Never unloaded: PROJ and the libraries under it are not all made to
  // leave a process and come back.
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle_ == nullptr) ThrowNotLoaded(LoadError(), path);
  const auto get = reinterpret_cast<GetProjFunctions>(::dlsym(handle_, kGetProjFunctionsSymbol));
  if (get == nullptr) {
    // Copied before dlclose, which may replace the loader's message. The handle is closed here
    // because a throwing constructor runs no destructor.
    const std::string reason = LoadError();
    ::dlclose(handle_);
    ThrowNotLoaded(reason, path);
  }
  functions_ = get();
}

ProjLibrary::~ProjLibrary() {
  ::dlclose(handle_);
}

}  // namespace dravik
