// Runs a conversion and checks what every run must keep to, whatever its
// input: its input files untouched, no file handle left open, and either a
// complete drawing or none at all.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "convert/ConversionOptions.h"

namespace dravik::test {

// Every entry of a folder, with its bytes and modification time.
class FolderSnapshot {
 public:
  explicit FolderSnapshot(const std::string& folder);
  bool operator==(const FolderSnapshot&) const = default;
  // Names of the entries, for messages.
  std::string Describe() const;

 private:
  struct Entry {
    bool isFolder;
    std::string bytes;
    long long mtimeNanoseconds;
    bool operator==(const Entry&) const = default;
  };
  std::map<std::string, Entry> entries_;
};

struct RunResult {
  std::string error;  // the message; empty when the run completed
  std::vector<std::string> dxfLines;
  std::vector<std::string> log;
};

// Runs ConvertShapefile, and adds a test failure when the run changed
// anything in `inputFolder`, kept a file open, raised anything but the
// conversion's own errors, left an incomplete drawing or, after a failure,
// any drawing at the options' DXF path.
RunResult GuardedConvert(const std::string& inputFolder, const ConversionOptions& options);

}  // namespace dravik::test
