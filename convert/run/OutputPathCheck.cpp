#include "convert/run/OutputPathCheck.h"

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "convert/ConversionError.h"

namespace dravik {
namespace {

struct FileIdentity {
  std::string path;
  dev_t device;
  ino_t inode;
};

// The file that `path` names once links are followed; nothing when there is none.
std::optional<FileIdentity> Identify(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{path, st.st_dev, st.st_ino};
}

void RefuseSameFile(const std::optional<FileIdentity>& output, const FileIdentity& other) {
  if (output && output->device == other.device && output->inode == other.inode) {
    throw EConversionError("出力先が " + other.path + " と同じファイルです", output->path);
  }
}

}  // namespace

void CheckOutputsAreNotInputs(const std::string& baseName, const std::string& dxfPath,
                              const std::string& tracePath) {
  const std::optional<FileIdentity> dxf = Identify(dxfPath);
  const std::optional<FileIdentity> trace = Identify(tracePath);
  // Every file the run reads, in either spelling of its extension, as
  // shapelib and the .prj's reader look for them.
  for (const char* extension :
       {".shp", ".SHP", ".shx", ".SHX", ".dbf", ".DBF", ".cpg", ".CPG", ".prj", ".PRJ"}) {
    if (const std::optional<FileIdentity> input = Identify(baseName + extension)) {
      RefuseSameFile(dxf, *input);
      RefuseSameFile(trace, *input);
    }
  }
  if (trace) RefuseSameFile(dxf, *trace);
}

}  // namespace dravik
