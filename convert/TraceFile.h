// The run's diagnostic file: one line per converted record. It is written as
// a new file beside the old one and takes its place when the run ends, done
// or failed: a killed run leaves the previous trace, and two runs at once
// never mix their lines.
#pragma once

#include <cstdint>
#include <string>

#include "rtl/TextBuffer.h"
#include "rtl/TextFileWriter.h"

namespace dravik {

// test.txt in the user's cache folder ($XDG_CACHE_HOME/dravik, or
// ~/.cache/dravik). Creates nothing.
std::string DefaultTraceFilePath();

// Creates the missing folders of the default trace file, open to the user
// alone; raises EInOutError naming the folder when it cannot.
void MakeDefaultTraceFolder();

// Appends a record's line, "recNum=<i> nVertices=<v> nParts=<p> Start=<s>",
// to `out`.
void AppendTraceLine(TextBuffer& out, std::int32_t recordIndex, std::int32_t vertexCount,
                     std::int32_t partCount, std::int32_t secondPartStart);

class TraceFile {
 public:
  // Starts the trace file at `path`. The entry there, a link included, is
  // replaced, never written through. Its folder must belong to the user and
  // be closed to others' writing, or anyone could plant a link there; else
  // EConversionError names the folder. Other failures raise EInOutError
  // naming the path.
  void Create(const std::string& path);

  // Lines built by AppendTraceLine.
  void WriteLines(std::string_view lines) { out_.WriteBlock(lines); }

  // Puts the trace in place.
  void Close() { out_.Close(); }

  // After a failed run: puts what was traced so far in place where possible.
  // The run's own failure is the one reported, so a second one here is
  // dropped, and the previous trace then stays.
  void CloseAfterFailure() noexcept;

 private:
  TextFileWriter out_;
};

}  // namespace dravik
