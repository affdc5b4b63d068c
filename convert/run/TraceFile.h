// The run's diagnostic file: one line per converted record. It is written as
// a new file beside the old one and takes its place when the run ends, done
// or failed: a killed run leaves the previous trace, and two runs at once
// never mix their lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "rtl/RunningNumberText.h"
#include "rtl/TextBuffer.h"
#include "rtl/TextFileWriter.h"

namespace dravik {

// test.txt in the user's cache folder ($XDG_CACHE_HOME/dravik, or
// ~/.cache/dravik). Creates nothing.
std::string DefaultTraceFilePath();

// Creates the missing folders of the default trace file, open to the user
// alone; raises EInOutError naming the folder when it cannot.
void MakeDefaultTraceFolder();

// Builds the records' lines, "recNum=<i> nVertices=<v> nParts=<p> Start=<s>".
// Everything after the record number is kept and reused while it repeats,
// as it does from record to record in a file of points.
class TraceLineText {
 public:
  void Append(TextBuffer& out, std::int32_t recordIndex, std::int32_t vertexCount,
              std::int32_t partCount, std::int32_t secondPartStart);

 private:
  // " nVertices=", " nParts=", " Start=", three numbers and CR LF.
  static constexpr std::size_t kTailRoom = 64;

  RunningNumberText recordNumber_;
  std::int32_t vertexCount_ = 0;
  std::int32_t partCount_ = 0;
  std::int32_t secondPartStart_ = 0;
  std::size_t tailLength_ = 0;  // 0: nothing kept yet
  char tail_[kTailRoom] = {};
};

class TraceFile {
 public:
  // Starts the trace file at `path`. The entry there, a link included, is
  // replaced, never written through. Its folder must belong to the user and
  // be closed to others' writing, or anyone could plant a link there; else
  // EConversionError names the folder. Other failures raise EInOutError
  // naming the path.
  void Create(const std::string& path);

  // Lines built by TraceLineText.
  void WriteLines(std::string_view lines) { out_.WriteBlock(lines); }

  // Puts the trace in place. The trace is never synced (kRenamedOnly), so
  // there is no failed folder sync to tell.
  void Close() { static_cast<void>(out_.Close()); }

  // After a failed run: puts what was traced so far in place where possible.
  // The run's own failure is the one reported, so a second one here is
  // dropped, and the previous trace then stays.
  void CloseAfterFailure() noexcept;

 private:
  TextFileWriter out_;
};

}  // namespace dravik
