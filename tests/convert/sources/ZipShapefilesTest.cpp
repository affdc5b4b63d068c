// Shapefiles out of ZIP archives: found by their main file whatever the case
// of the extension, named right in code page 932 and in UTF-8, unpacked byte
// for byte into a folder that goes with them, and archives that are no
// place to read from refused before a byte is unpacked.
#include "convert/sources/ZipShapefiles.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "convert/ConversionCancelled.h"
#include "convert/ConversionError.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// Builds small archives with libzip and opens them with ZipShapefiles, which unpacks into a folder
// that lasts as long as the object. An Entry carries the raw name bytes and the flags that
// WriteZip turns into a member, so a test can mix name encodings and encryption. Refusals are
// compared as text through Message, and a stop through the exception it throws. Each test of the
// fixture writes its archive to the same path, replacing the one before.
struct Entry {
  std::string name;  // as stored: raw bytes
  std::string bytes;
  bool utf8Flag = false;
  bool encrypted = false;
};

// Writes an archive with libzip, each entry deflated.
void WriteZip(const std::string& path, const std::vector<Entry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(archive, nullptr) << error;
  for (const Entry& entry : entries) {
    // The last argument of 0 leaves the buffer with the caller. libzip reads it only in zip_close,
    // so the entries must live until then.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    ASSERT_NE(source, nullptr);
    // The flag says how the name bytes are to be taken. The code page 932 names go in as CP437,
    // which keeps their bytes and leaves the UTF-8 mark off the member.
    const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source,
                                           entry.utf8Flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_CP437);
    ASSERT_GE(index, 0) << zip_strerror(archive);
    if (entry.encrypted) {
      ASSERT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256,
                                        "secret"),
                0);
    }
  }
  // The archive is written only here, so a failure to compress or encrypt an entry shows at this
  // call.
  ASSERT_EQ(zip_close(archive), 0);
}

// Gives the text of the refusal, or "not refused", which matches none of the expected messages.
// Exceptions of other types pass through and fail the test.
std::string Message(const std::function<void()>& open) {
  try {
    open();
  } catch (const EConversionError& e) {
    return e.Message();
  }
  return "not refused";
}

class ZipShapefilesTest : public ::testing::Test {
 protected:
  std::string Zip() const { return dir_.Path() + "/data.zip"; }

  test::TempDir dir_;
};

TEST_F(ZipShapefilesTest, UnpacksEachShapefileWithItsFilesAndNamesThemRight) {
  const std::string sjisRoad = "\x93\xB9\x98\x48";              // 道路 in code page 932
  const std::string utf8Building = "\xE5\xBB\xBA\xE7\x89\xA9";  // 建物
  WriteZip(Zip(), {{"readme.txt", "not a shapefile"},
                   {"data/" + sjisRoad + ".SHP", "road shapes"},
                   {"data/" + sjisRoad + ".shx", "road index"},
                   {"data/" + sjisRoad + ".DBF", "road table"},
                   {"__MACOSX/data/._" + sjisRoad + ".shp", "resource fork"},
                   {utf8Building + ".shp", "building shapes", true},
                   {utf8Building + ".cpg", "UTF-8", true},
                   {"lone.dbf", "a table without shapes"}});
  std::string folder;
  {
    const ZipShapefiles zip(Zip());
    const std::vector<ZipShapefile>& found = zip.Shapefiles();
    // Two of the members ending in .shp count. The third, under __MACOSX, is left out, and neither
    // lone.dbf nor readme.txt makes a shapefile.
    ASSERT_EQ(found.size(), 2u);
    // The member name comes out in UTF-8, with its folder and without the extension, though it was
    // stored in code page 932.
    EXPECT_EQ(found[0].memberName, "data/道路");
    EXPECT_EQ(found[1].memberName, "建物");
    EXPECT_EQ(test::ReadFile(found[0].basePath + ".shp"), "road shapes");
    EXPECT_EQ(test::ReadFile(found[0].basePath + ".shx"), "road index");
    // Stored as .DBF, but unpacked with the extension in lower case.
    EXPECT_EQ(test::ReadFile(found[0].basePath + ".dbf"), "road table");
    EXPECT_FALSE(std::filesystem::exists(found[0].basePath + ".prj"));
    EXPECT_EQ(test::ReadFile(found[1].basePath + ".cpg"), "UTF-8");
    folder = std::filesystem::path(found[0].basePath).parent_path();
    // Mode 0700: nobody but the owner can list or read what was unpacked.
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
  }
  // The folder goes when the object does, at the end of the block above, so its path was copied
  // out first.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ZipShapefilesTest, RefusesArchivesThatAreNoPlaceToReadFrom) {
  WriteZip(Zip(), {{"readme.txt", "text"}, {"roads.dbf", "table"}});
  EXPECT_EQ(Message([&] { ZipShapefiles zip(Zip()); }),
            "ZIP にシェープファイルがありません（中身：readme.txt、roads.dbf）");

  // Zeros inflate a thousandfold: refused by what the entries declare.
  WriteZip(Zip(), {{"bomb.shp", std::string(std::size_t{8} << 20, '\0')}});
  // The entry declares 8 MiB, or 8388608 bytes, against a limit of 1 << 20, which is the 1048576
  // in the message.
  EXPECT_EQ(Message([&] { ZipShapefiles zip(Zip(), nullptr, 1 << 20); }),
            "ZIP のシェープファイルは展開すると 1048576 バイトを超えます");

  std::ofstream(Zip(), std::ios::binary | std::ios::trunc) << "PK not really";
  EXPECT_TRUE(Message([&] { ZipShapefiles zip(Zip()); }).starts_with("ZIP ファイルを読めません"));

  // libzip can be built without AES, and then no such archive could be written here.
  if (zip_encryption_method_supported(ZIP_EM_AES_256, 1) != 0) {
    WriteZip(Zip(), {{"roads.shp", "shapes", false, true}});
    EXPECT_EQ(Message([&] { ZipShapefiles zip(Zip()); }),
              "暗号化された ZIP のメンバーは読めません: roads.shp");
  }
}

TEST_F(ZipShapefilesTest, AStopEndsTheUnpackingAndLeavesNoFolder) {
  WriteZip(Zip(), {{"roads.shp", "shapes"}});
  // Set before the constructor runs, so the stop is found during the unpacking without a second
  // thread.
  const std::atomic<bool> stop{true};
  const auto before = std::distance(std::filesystem::directory_iterator(dir_.Path()),
                                    std::filesystem::directory_iterator());
  // Puts temporary folders inside the directory being counted. Without it, a folder left behind
  // would lie elsewhere and the counts would agree anyway.
  const test::ScopedEnvironmentVariable tmp("TMPDIR", dir_.Path());
  EXPECT_THROW(ZipShapefiles(Zip(), &stop), EConversionCancelled);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()),
                          std::filesystem::directory_iterator()),
            before);
}

TEST(ZipPath, IsTheZipExtensionInEitherCase) {
  EXPECT_TRUE(IsZipPath("a/data.zip"));
  EXPECT_TRUE(IsZipPath("DATA.ZIP"));
  EXPECT_FALSE(IsZipPath("roads.shp"));
  // A name that is only ".zip" has a leading dot and no extension.
  EXPECT_FALSE(IsZipPath(".zip"));
}

}  // namespace
}  // namespace dravik
