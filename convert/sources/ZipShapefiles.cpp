/*
 * Unpacks the shapefiles of a ZIP archive into a temporary folder and removes that folder again.
 * The constructor works in passes: it groups the members by path without extension, keeps the
 * groups with a .shp, checks their entries for encryption and declared size, and only then creates
 * the folder and inflates. Declared sizes can be wrong or absent, so Unpack counts the real bytes
 * against one budget shared by the members. Cleanup falls to the constructor when unpacking throws
 * and to the destructor otherwise.
 */
#include "convert/sources/ZipShapefiles.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "rtl/FdIo.h"
#include "rtl/Iconv.h"
#include "rtl/InOutError.h"
#include "rtl/InputFile.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

// Bytes per read at most, hence also the longest stretch between two looks at the stop flag.
constexpr std::size_t kChunk = 1 << 20;
// In lower case, as extensions are lowered before the lookup.
constexpr const char* kShapefileExtensions[] = {".shp", ".shx", ".dbf", ".prj", ".cpg"};

// zip_discard closes without writing anything back, which suits an archive opened read-only.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
// A member reads through its archive and has to be closed before it; the local Member in Unpack
// sees to that.
struct MemberCloser {
  void operator()(zip_file_t* member) const { zip_fclose(member); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Member = std::unique_ptr<zip_file_t, MemberCloser>;

// Changes A to Z only, whatever the locale; the bytes of multi-byte UTF-8 characters lie above
// that range and pass unchanged.
std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A member's name as UTF-8: as it is when it is UTF-8 already (flagged so or
// plain ASCII), else read as code page 932, as Japanese Windows archivers
// write names. Bytes neither reads become U+FFFD.
std::string DecodedName(const char* raw) {
  std::string name;
  // UTF-8 is tried first because it is the stricter test: Japanese text in CP932 rarely happens to
  // be valid UTF-8.
  if (Iconv("UTF-8", "UTF-8").ConvertExactly(raw, name)) return name;
  name.clear();
  if (Iconv("UTF-8", "CP932").ConvertExactly(raw, name)) return name;
  return Iconv("UTF-8", "CP932")
      .Convert(
          raw, [](std::string_view) { return std::size_t{1}; }, "\xEF\xBF\xBD");
}

Archive OpenArchive(const std::string& zipPath) {
  OpenedInput input = OpenRegularInput(zipPath);
  if (!input.fd.IsOpen()) {
    if (input.error != 0) throw EInOutError::FromErrno(input.error, IoOperation::kOpen, zipPath);
    throw EConversionError("通常のファイルではありません", zipPath);
  }
  int error = 0;
  // Until this succeeds input.fd keeps the descriptor and closes it on the throw below.
  // ZIP_CHECKCONS asks libzip for stricter consistency checks.
  zip_t* archive = zip_fdopen(input.fd.Get(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    const std::string message =
        std::string("ZIP ファイルを読めません: ") + zip_error_strerror(&why);
    zip_error_fini(&why);
    throw EConversionError(message, zipPath);
  }
  input.fd.Release();  // the archive closes it
  return Archive(archive);
}

// The folder the shapefiles are unpacked into, open to the user alone.
std::string MakeFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/dravik-zip-XXXXXX";
  // mkdtemp writes the chosen characters over the X's in place, so pattern afterwards holds the
  // real folder name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw EInOutError::FromErrno(errno, IoOperation::kCreateFolder, pattern);
  }
  return pattern;
}

EConversionError TooLarge(const std::string& zipPath, std::uint64_t bound) {
  return EConversionError(
      "ZIP のシェープファイルは展開すると " + std::to_string(bound) + " バイトを超えます", zipPath);
}

// One member unpacked to `path`, counting what it inflates to against its
// own declared size and against what is left of the bound.
void Unpack(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat, const std::string& path,
            const std::string& zipPath, const std::string& memberName, std::uint64_t bound,
            std::uint64_t& left, const std::atomic<bool>* stop) {
  Member member(zip_fopen_index(archive, index, 0));
  if (!member) {
    throw EConversionError(
        "ZIP のメンバーを読めません: " + memberName + ": " + zip_strerror(archive), zipPath);
  }
  // O_EXCL makes an existing file at this path an error instead of writing into it.
  const UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!out.IsOpen()) throw EInOutError::FromErrno(errno, IoOperation::kCreate, path);
  std::vector<char> buffer(kChunk);
  std::uint64_t inflated = 0;
  for (;;) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) throw EConversionCancelled();
    const zip_int64_t got = zip_fread(member.get(), buffer.data(), buffer.size());
    if (got < 0) {
      throw EConversionError(
          "ZIP のメンバーを読めません: " + memberName + ": " + zip_file_strerror(member.get()),
          zipPath);
    }
    if (got == 0) break;
    inflated += static_cast<std::uint64_t>(got);
    // Checked before the write, so a chunk that passes the declared size does not reach the disk.
    // An entry without a size is held by the shared budget alone.
    if ((stat.valid & ZIP_STAT_SIZE) != 0 && inflated > stat.size) {
      throw EConversionError("ZIP のメンバーが宣言より大きく展開されます: " + memberName, zipPath);
    }
    // Compared before subtracting, as left is unsigned and would wrap: with 100 left, a read of
    // 150 ends here.
    if (static_cast<std::uint64_t>(got) > left) throw TooLarge(zipPath, bound);
    left -= static_cast<std::uint64_t>(got);
    if (const int error =
            WriteAll(SystemFdCalls(), out.Get(), buffer.data(), static_cast<std::size_t>(got));
        error != 0) {
      throw EInOutError::FromErrno(error, IoOperation::kWrite, path);
    }
  }
}

}  // namespace

// The length test asks for something before the extension: "a.ZIP" passes, ".zip" alone does not.
bool IsZipPath(const std::string& path) {
  return path.size() > 4 && LowerAscii(path.substr(path.size() - 4)) == ".zip";
}

ZipShapefiles::ZipShapefiles(const std::string& zipPath, const std::atomic<bool>* stop,
                             std::uint64_t inflatedBound) {
  const Archive archive = OpenArchive(zipPath);
  // The shapefiles' members by their name without the extension (which may
  // be in either case), in the order their main files come.
  struct Files {
    std::string name;
    std::map<std::string, zip_uint64_t> members;  // by lower-case extension
  };
  std::vector<Files> found;
  std::map<std::string, std::size_t> byName;
  std::vector<std::string> everyMember;
  std::uint64_t declared = 0;
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    // The name is taken undecoded because DecodedName picks the encoding itself.
    const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
    if (raw == nullptr) continue;
    const std::string name = DecodedName(raw);
    everyMember.push_back(name);
    const std::size_t slash = name.rfind('/');
    const std::string leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    // Folders, and the resource forks macOS puts beside each file.
    if (leaf.empty() || leaf.starts_with("._") || name.starts_with("__MACOSX/")) continue;
    const std::size_t dot = name.rfind('.');
    // A dot in a folder's name starts no extension: in "data.v2/readme" the last dot lies before
    // the slash.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) continue;
    // Only the last dot counts, so "roads.shp.xml" has the extension ".xml" and is passed over.
    const std::string extension = LowerAscii(name.substr(dot));
    if (std::find(std::begin(kShapefileExtensions), std::end(kShapefileExtensions), extension) ==
        std::end(kShapefileExtensions)) {
      continue;
    }
    const std::string base = name.substr(0, dot);
    // Keyed in lower case so that "Roads.SHP" and "roads.dbf" join one group, whose name keeps the
    // first spelling met. The map holds indexes, not pointers, since found may move its elements
    // as it grows.
    const auto [at, added] = byName.emplace(LowerAscii(base), found.size());
    if (added) found.push_back({base, {}});
    // emplace keeps the first member of an extension; a later "ROADS.SHP" beside "roads.shp" is
    // left out.
    found[at->second].members.emplace(extension, index);
  }
  // Pointers into found stay valid from here on, as it no longer grows.
  std::vector<const Files*> shapefiles;
  for (const Files& files : found) {
    if (files.members.contains(".shp")) shapefiles.push_back(&files);
  }
  if (shapefiles.empty()) {
    std::string listed;
    for (const std::string& member : everyMember) listed += (listed.empty() ? "" : "、") + member;
    throw EConversionError(
        "ZIP にシェープファイルがありません（中身：" + (listed.empty() ? "なし" : listed) + "）",
        zipPath);
  }
  // Refused before anything is unpacked where the entries say so already.
  for (const Files* files : shapefiles) {
    for (const auto& [extension, index] : files->members) {
      zip_stat_t stat;
      if (zip_stat_index(archive.get(), index, 0, &stat) != 0) {
        throw EConversionError("ZIP のメンバーを読めません: " + files->name + extension, zipPath);
      }
      if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && stat.encryption_method != ZIP_EM_NONE) {
        throw EConversionError(
            "暗号化された ZIP のメンバーは読めません: " + files->name + extension, zipPath);
      }
      // Entries that declare no size add nothing here; their bytes are counted while inflating.
      if ((stat.valid & ZIP_STAT_SIZE) != 0) declared += stat.size;
    }
  }
  if (declared > inflatedBound) throw TooLarge(zipPath, inflatedBound);
  folder_ = MakeFolder();
  try {
    // Handed by reference to each Unpack, so what one member uses is gone for the next.
    std::uint64_t left = inflatedBound;
    for (std::size_t n = 0; n < shapefiles.size(); ++n) {
      const std::string basePath = folder_ + "/" + std::to_string(n + 1);
      for (const auto& [extension, index] : shapefiles[n]->members) {
        zip_stat_t stat;
        zip_stat_index(archive.get(), index, 0, &stat);
        Unpack(archive.get(), index, stat, basePath + extension, zipPath,
               shapefiles[n]->name + extension, inflatedBound, left, stop);
      }
      shapefiles_.push_back({shapefiles[n]->name, basePath});
    }
  } catch (...) {
    // An object whose constructor throws gets no destructor call, so the folder has to go here.
    // Taking an error code keeps a failed removal from replacing the exception that is rethrown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw;
  }
}

ZipShapefiles::~ZipShapefiles() {
  if (folder_.empty()) return;
  std::error_code ignored;  // a folder in the temporary folder: nothing to report to
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace dravik
