// The run's diagnostic file: one line per converted record.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/TextFileWriter.h"

namespace dravik {

// test.txt in the user's cache folder ($XDG_CACHE_HOME/dravik, or
// ~/.cache/dravik), which is created when missing; raises EInOutError when it
// cannot be.
std::string PrepareDefaultTraceFilePath();

class TraceFile {
 public:
  void Create(const std::string& path) { out_.Create(path); }

  // "recNum=<i> nVertices=<v> nParts=<p> Start=<s>".
  void WriteRecord(std::int32_t recordIndex, std::int32_t vertexCount, std::int32_t partCount,
                   std::int32_t secondPartStart);

  void Close() { out_.Close(); }

  // After a failed run: keeps what was traced so far where possible. The
  // run's own failure is the one reported, so a second one here is dropped.
  void CloseAfterFailure() noexcept;

 private:
  TextFileWriter out_;
};

}  // namespace dravik
