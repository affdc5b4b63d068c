// libFuzzer target: one input is one shapefile, run through the whole
// conversion. Layout of an input (integers little-endian):
//
//   u32 length of the .shp, u32 length of the .shx, u8 formatting threads
//   (its low bit: 0 or 2, so that both ways of formatting are searched),
//   u8 length of the layer field text, the layer field text, the .shp, the
//   .shx, the rest: the .dbf
//
// Lengths that run past the input are cut to what is there. A run may end
// with the conversion's own errors; anything else (a crash, a sanitizer
// report, another exception, a half-written drawing left behind, a POLYLINE
// without its SEQEND) is a finding.
//
// A quarter of the mutations are this target's own: one word of the index
// (.shx) is set near an edge. The others are libFuzzer's.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "convert/ConversionError.h"
#include "convert/ConversionLog.h"
#include "convert/run/ConvertShapefile.h"
#include "rtl/FdIo.h"
#include "rtl/InOutError.h"
#include "rtl/UniqueFd.h"

namespace {

class DiscardLog : public dravik::ConversionLog {
 public:
  void AppendLine(const std::string&) override {}
};

// Takes `n` bytes off the front of `in`, or what is left.
std::string_view Take(std::string_view& in, std::size_t n) {
  n = std::min(n, in.size());
  std::string_view head = in.substr(0, n);
  in.remove_prefix(n);
  return head;
}

std::uint32_t TakeU32(std::string_view& in) {
  std::string_view bytes = Take(in, 4);
  std::uint32_t value = 0;
  for (std::size_t i = bytes.size(); i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

void WriteWhole(const std::string& path, std::string_view bytes) {
  const dravik::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.IsOpen() ||
      dravik::WriteAll(dravik::SystemFdCalls(), fd.Get(), bytes.data(), bytes.size()) != 0) {
    abort();
  }
}

std::string ReadWhole(const std::string& path) {
  std::string text;
  const dravik::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) return text;
  char buffer[65536];
  ssize_t n;
  while ((n = dravik::PreadAll(dravik::SystemFdCalls(), fd.Get(), buffer, sizeof buffer,
                               static_cast<off_t>(text.size()))) > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Whether every POLYLINE is closed by a SEQEND before the next entity starts
// and before the entities end. Lines come in pairs: group code, value.
bool EveryPolylineHasItsSeqEnd(std::string_view dxf) {
  bool open = false;
  std::string_view code;
  bool atValue = false;
  while (!dxf.empty()) {
    const std::size_t end = dxf.find("\r\n");
    const std::string_view line = dxf.substr(0, end);
    dxf.remove_prefix(end == std::string_view::npos ? dxf.size() : end + 2);
    if (!atValue) {
      code = line;
      atValue = true;
      continue;
    }
    atValue = false;
    const bool entity = code == "  0" && (line == "POLYLINE" || line == "POINT");
    if (entity || code == "0") {  // the trailer's bare "0" ends the entities
      if (open) return false;
      open = entity && line == "POLYLINE";
    } else if (code == "  0" && line == "SEQEND") {
      open = false;
    }
  }
  return !open;
}

// The folder of this process's files, removed when the fuzzer exits.
class WorkFolder {
 public:
  WorkFolder() {
    char pattern[] = "/tmp/dravik-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    path_ = pattern;
  }
  ~WorkFolder() {
    for (const char* name : {"in.shp", "in.shx", "in.dbf", "out.dxf", "trace.txt"}) {
      ::unlink((path_ + "/" + name).c_str());
    }
    ::rmdir(path_.c_str());
  }
  std::string operator/(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Where the .shp and .shx lie in an input, as LLVMFuzzerTestOneInput cuts it.
struct Parts {
  std::size_t shpSize = 0;
  std::size_t shxBegin = 0;
  std::size_t shxSize = 0;
};

Parts Locate(const std::uint8_t* data, std::size_t size) {
  const char* begin = reinterpret_cast<const char*>(data);
  std::string_view in(begin, size);
  const std::uint32_t shpLength = TakeU32(in);
  const std::uint32_t shxLength = TakeU32(in);
  Take(in, 1);
  const std::string_view lengthByte = Take(in, 1);
  Take(in, lengthByte.empty() ? 0 : static_cast<unsigned char>(lengthByte[0]));
  Parts parts;
  parts.shpSize = Take(in, shpLength).size();
  parts.shxBegin = size - in.size();
  parts.shxSize = Take(in, shxLength).size();
  return parts;
}

std::uint32_t BigEndianAt(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void SetBigEndianAt(std::uint8_t* p, std::uint32_t value) {
  for (int i = 3; i >= 0; --i, value >>= 8) p[i] = static_cast<std::uint8_t>(value);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// An index entry is 8 bytes among thousands, and what matters in it are the
// values at the edges of what a reader takes, so libFuzzer's own mutations
// seldom land where a reader goes wrong. This sets the header's file
// length (the record count) or an entry's offset or length, in 16-bit words,
// to within 4 of its own value, of 0, of the .shp's end, or of where the
// size in bytes passes 2^31 or 2^32.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  constexpr std::size_t kIndexHeaderBytes = 100;
  constexpr std::size_t kFileLengthAt = 24;
  constexpr std::size_t kEntryBytes = 8;
  std::minstd_rand random(seed);
  const Parts parts = Locate(data, size);
  if (random() % 4 != 0 || parts.shxSize < kIndexHeaderBytes + kEntryBytes) {
    return LLVMFuzzerMutate(data, size, maxSize);
  }
  const std::size_t words = (parts.shxSize - kIndexHeaderBytes) / kEntryBytes * 2;
  const std::size_t pick = random() % (words + 1);
  std::uint8_t* word =
      data + parts.shxBegin + (pick == words ? kFileLengthAt : kIndexHeaderBytes + pick * 4);
  const std::uint32_t edges[] = {0, static_cast<std::uint32_t>(parts.shpSize / 2), 0x40000000,
                                 0x80000000};
  std::uint32_t value = random() % 2 == 0 ? BigEndianAt(word) : edges[random() % std::size(edges)];
  value += static_cast<std::uint32_t>(random() % 9) - 4;
  SetBigEndianAt(word, value);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WorkFolder folder;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::uint32_t shpLength = TakeU32(in);
  const std::uint32_t shxLength = TakeU32(in);
  const std::string_view threadsByte = Take(in, 1);
  const int formatThreads =
      !threadsByte.empty() && (static_cast<unsigned char>(threadsByte[0]) & 1) != 0 ? 2 : 0;
  const std::string_view lengthByte = Take(in, 1);
  const std::string layerField(
      Take(in, lengthByte.empty() ? 0 : static_cast<unsigned char>(lengthByte[0])));
  WriteWhole(folder / "in.shp", Take(in, shpLength));
  WriteWhole(folder / "in.shx", Take(in, shxLength));
  WriteWhole(folder / "in.dbf", in);

  const std::string dxfPath = folder / "out.dxf";
  DiscardLog log;
  bool completed = false;
  try {
    dravik::ConversionOptions options;
    options.shapefilePath = folder / "in.shp";
    options.dxfPath = dxfPath;
    options.layerFieldText = layerField;
    options.traceFilePath = folder / "trace.txt";
    options.formatThreads = formatThreads;
    dravik::ConvertShapefile(options, log);
    completed = true;
  } catch (const dravik::EConversionError&) {
  } catch (const dravik::EInOutError&) {
  }
  // A run either leaves a complete drawing or none at all.
  const std::string dxf = ReadWhole(dxfPath);
  if (completed && !EndsWith(dxf, "0\r\nEOF\r\n")) {
    std::fprintf(stderr, "completed run left no complete drawing\n");
    abort();
  }
  if (completed && !EveryPolylineHasItsSeqEnd(dxf)) {
    std::fprintf(stderr, "a POLYLINE has no SEQEND\n");
    abort();
  }
  if (!completed && ::access(dxfPath.c_str(), F_OK) == 0) {
    std::fprintf(stderr, "failed run left its drawing behind\n");
    abort();
  }
  ::unlink(dxfPath.c_str());
  return 0;
}
