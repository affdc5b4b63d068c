// Runs a conversion and checks what every run must keep to, whatever its
// input: its input files untouched, no file handle left open, no temporary
// file left beside the drawing, and at the drawing's path either a complete
// new drawing or what was there before.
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
  std::vector<std::string> warnings;  // apart from the log, as the command line shows them
};

// Runs ConvertShapefile, and adds a test failure when the run changed
// anything in `inputFolder`, kept a file open, raised anything but the
// conversion's own errors (or its cancel, whose "中止" is then the error),
// left an incomplete drawing or, after a failure,
// changed what the DXF path held, or left a file in the drawing's folder
// besides the drawing and the trace file.
RunResult GuardedConvert(const std::string& inputFolder, const ConversionOptions& options);

// The files (not folders) in `folder` that are not in `before` nor `keep`:
// what a run may not leave behind.
std::vector<std::string> NewEntries(const std::string& folder,
                                    const std::vector<std::string>& before,
                                    const std::vector<std::string>& keep);
// The names of a folder's entries; none when there is no folder.
std::vector<std::string> EntryNames(const std::string& folder);

// Whether ezdxf, an independent reader, loads every drawing of `paths` and
// its audit finds no error. One reader for all: it takes a while to start.
bool EzdxfReads(const std::vector<std::string>& paths);

}  // namespace dravik::test
