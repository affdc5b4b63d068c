/*
 * Provokes failures while a drawing is opened or written, and checks both the error's text, which
 * names the path, and what is left on disk. Each test has its own temporary folder and DxfFile;
 * MessageOf turns an EInOutError into a string that can be compared.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "dxf/DxfEntityText.h"
#include "dxf/DxfFile.h"
#include "rtl/InOutError.h"
#include "rtl/TextBuffer.h"
#include "tests/support/FileHandles.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::FileExists;
using test::TempDir;

// Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EInOutError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(DxfFailure, UncreatableFilesCreateNothing) {
  TempDir dir;
  DxfFile dxf;
  EXPECT_EQ(MessageOf([&] { dxf.OpenDxfFile(dir / "no/such/folder.dxf"); }),
            "不正なファイル名です: " + dir / "no/such/folder.dxf");
  // The missing parent folder must not have been created on the way.
  EXPECT_FALSE(FileExists(dir / "no"));
  EXPECT_EQ(MessageOf([&] { dxf.OpenDxfFile(dir.Path()); }),
            "ファイルではなくフォルダです: " + dir.Path());
}

TEST(DxfFailure, FullDiskStopsTheFileAndDiscardLeavesNothing) {
  TempDir dir;
  const std::string path = dir / "full.dxf";
  ASSERT_TRUE(test::LinkToFullDevice(path));
  DxfFile dxf;
  dxf.OpenDxfFile(path);
  // Output is buffered, so the error may surface in a later call than the one that overfills the
  // disk; the whole sequence is therefore one action.
  EXPECT_EQ(MessageOf([&] {
              dxf.WriteDxfHeader({0, 0, 1, 1});
              DxfEntityText text = dxf.NewEntityText();
              TextBuffer lines;
              text.UseLayer("L");
              for (int i = 0; i < 100000; ++i) text.Vertex(lines, 3, i, i, 0);
              dxf.WriteEntities(lines.View());
              static_cast<void>(dxf.CloseDxfFile());
            }),
            "ディスクがいっぱいです: " + path);
  dxf.DiscardDxfFile();
  // Discarding must not reach through the link to the device itself.
  EXPECT_TRUE(FileExists(test::kFullDevice));
}

TEST(DxfFailure, DiscardRemovesAnIncompleteDrawing) {
  TempDir dir;
  DxfFile dxf;
  dxf.OpenDxfFile(dir / "a.dxf");
  dxf.WriteDxfHeader({0, 0, 1, 1});
  dxf.DiscardDxfFile();
  EXPECT_FALSE(FileExists(dir / "a.dxf"));
}

}  // namespace
}  // namespace dravik
