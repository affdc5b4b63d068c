#include "convert/shapefile/RestoredIndex.h"

#include <shapefil.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "convert/ConversionError.h"
#include "convert/shapefile/ShapefileParts.h"
#include "rtl/InOutError.h"

namespace dravik {
namespace {

struct FreeDeleter {
  void operator()(char* p) const noexcept { std::free(p); }
};

// The main file as shapelib finds it: the lower-case extension first.
std::string MainFilePath(const std::string& baseName) {
  for (const std::string& path : PartPaths(baseName, ".shp")) {
    if (::access(path.c_str(), F_OK) == 0) return path;
  }
  throw EConversionError("シェープファイルを開けません", baseName + ".shp");
}

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp != nullptr && *tmp != '\0' ? std::string(tmp) : "/tmp");
  pattern += "/dravik-index-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw EInOutError::FromErrno(errno, IoOperation::kCreate, pattern);
  }
  return pattern;
}

}  // namespace

RestoredIndex::RestoredIndex(const std::string& baseName) {
  const std::string mainFile = MainFilePath(baseName);
  const std::unique_ptr<char, FreeDeleter> absolute(::realpath(mainFile.c_str(), nullptr));
  if (!absolute) throw EInOutError::FromErrno(errno, IoOperation::kOpen, mainFile);
  folder_ = TemporaryFolder();
  baseName_ = folder_ + "/index";
  try {
    const std::string link = baseName_ + ".shp";
    if (::symlink(absolute.get(), link.c_str()) != 0) {
      throw EInOutError::FromErrno(errno, IoOperation::kCreate, link);
    }
    SAHooks hooks;
    SASetupDefaultHooks(&hooks);
    hooks.Error = [](const char*) {};  // the failure is reported below, in the run's words
    if (SHPRestoreSHX(link.c_str(), "rb", &hooks) == 0) {
      throw EConversionError("インデックスファイル (.shx) を作り直せません", mainFile);
    }
  } catch (...) {
    Remove();
    throw;
  }
}

RestoredIndex::~RestoredIndex() {
  Remove();
}

void RestoredIndex::Remove() noexcept {
  if (folder_.empty()) return;
  ::unlink((baseName_ + ".shx").c_str());
  ::unlink((baseName_ + ".shp").c_str());
  ::rmdir(folder_.c_str());
  folder_.clear();
}

}  // namespace dravik
