/*
 * Compares files by identity instead of by path text, so links and different spellings of one file
 * are caught before the run writes.
 */
#include "convert/checks/OutputPathCheck.h"

#include <optional>

#include "convert/ConversionError.h"
#include "convert/shapefile/ShapefileParts.h"
#include "rtl/FileIdentity.h"

namespace dravik {
namespace {

struct NamedFile {
  std::string path;
  std::optional<FileIdentity> identity;  // nothing when the path names no file
};

NamedFile Identify(const std::string& path) {
  return {path, IdentityOfPath(path)};
}

void RefuseSameFile(const NamedFile& output, const NamedFile& other) {
  // Two empty identities would compare equal, so the first test keeps two paths that name no file
  // yet from being refused.
  if (output.identity && output.identity == other.identity) {
    throw EConversionError("出力先が " + other.path + " と同じファイルです", output.path);
  }
}

}  // namespace

void CheckOutputsAreNotInputs(const std::string& baseName, const std::string& dxfPath,
                              const std::string& tracePath) {
  const NamedFile dxf = Identify(dxfPath);
  const NamedFile trace = Identify(tracePath);
  // Every file the run reads, in either spelling of its extension.
  for (const std::string& path : EveryPartPath(baseName)) {
    const NamedFile input = Identify(path);
    if (!input.identity) continue;
    RefuseSameFile(dxf, input);
    RefuseSameFile(trace, input);
  }
  // Reached only when neither output matches an input.
  RefuseSameFile(dxf, trace);
}

}  // namespace dravik
