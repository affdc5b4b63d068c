// Opening a shapefile without the browse button: the path given on the
// command line and files dropped onto the window.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <functional>
#include <sstream>
#include <vector>

#include "app/DravikU.h"
#include "app/StartArguments.h"
#include "tests/app/DropFiles.h"
#include "tests/app/ModalDriver.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

using test::Drop;

// Checks the ways to name a shapefile without browsing: command-line arguments, and files or text
// dropped on the window. Arguments go through a helper that captures the parsed result and both
// output streams. Drops are sent to the window and to its child widgets, and the path boxes are
// read back. Where a test also asks how the file dialogs start, the fixture opens both, notes
// folder and name, and cancels them.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

struct Read {
  StartArguments arguments;
  std::string out;
  std::string err;
};

// Puts the program name in front, as a real argv has it, so callers list only the user's
// arguments. The version text is a made-up one that cannot be mistaken for the real one.
Read ReadArguments(std::vector<const char*> argv, TextLanguage language = TextLanguage::kEnglish) {
  argv.insert(argv.begin(), "dravik");
  std::ostringstream out, err;
  Read read{ReadStartArguments(static_cast<int>(argv.size()), argv.data(),
                               CommandLineText(language), "dravik 9.8.7", out, err),
            {},
            {}};
  // The streams are copied only now, after the call that fills them has returned.
  read.out = out.str();
  read.err = err.str();
  return read;
}

// The result is absolute, so it no longer depends on the working folder. "./maps/../roads.dbf"
// becomes roads.dbf in the current folder, the double slash in "/data//" shrinks to one, and after
// "--" a leading dash belongs to the file name. No argument gives an empty path.
TEST(StartArgumentsTest, ShapefileBecomesAnAbsoluteCleanPath) {
  const QString here = QDir::currentPath();
  const struct {
    std::vector<const char*> argv;
    QString shapefile;
  } cases[] = {
      {{}, QString()},
      {{"roads.shp"}, here + QStringLiteral("/roads.shp")},
      {{"./maps/../roads.dbf"}, here + QStringLiteral("/roads.dbf")},
      {{"/data//道路 1.shp"}, QStringLiteral("/data/道路 1.shp")},
      {{"--", "-odd.shp"}, here + QStringLiteral("/-odd.shp")},
  };
  for (const auto& c : cases) {
    const Read read = ReadArguments(c.argv);
    EXPECT_FALSE(read.arguments.exitCode) << read.err;
    EXPECT_EQ(read.arguments.shapefile, c.shapefile);
    // Accepted arguments must print nothing on either stream.
    EXPECT_EQ(read.out + read.err, "");
  }
}

// Asking for help or the version ends with code 0 and prints to the output stream; a wrong
// argument ends with 2 and names itself on the error stream, in the language asked for.
TEST(StartArgumentsTest, HelpVersionAndUsageErrorsEndTheProgram) {
  const struct {
    std::vector<const char*> argv;
    TextLanguage language;
    int exitCode;
    std::string outStart;
    std::string err;
  } cases[] = {
      {{"--help"}, TextLanguage::kEnglish, 0, "Opens the window", ""},
      {{"-h"}, TextLanguage::kJapanese, 0, "シェープファイルから", ""},
      {{"--version"}, TextLanguage::kEnglish, 0, "dravik 9.8.7\n", ""},
      {{"a.shp", "b.shp"},
       TextLanguage::kEnglish,
       2,
       "",
       "dravik: unexpected argument: b.shp\nRun dravik --help for its usage.\n"},
      {{"--open", "a.shp"},
       TextLanguage::kJapanese,
       2,
       "",
       "dravik: 使えない引数です: --open\n使い方は dravik --help で表示されます。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argv.front());
    const Read read = ReadArguments(c.argv, c.language);
    EXPECT_EQ(read.arguments.exitCode, c.exitCode);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: the help text may go on after the words given.
    EXPECT_EQ(read.out.rfind(c.outStart, 0), 0u) << read.out;
    EXPECT_EQ(read.err, c.err);
  }
  const Read help = ReadArguments({"--help"});
  EXPECT_NE(help.out.find("SHAPEFILE"), std::string::npos);
  EXPECT_NE(help.out.find("--version"), std::string::npos);
}

// The installed program answers --help and --version with no display to
// open a window on.
TEST(StartArgumentsTest, ProgramPrintsItsVersionWithoutADisplay) {
  const test::TempDir dir;
  // The variables that could lead Qt to a display or a platform plugin are removed for this one
  // command. Errors join the output file, so the comparison below also fails on a stray warning.
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C '" +
                              std::string(DRAVIK_WINDOW) + "' --version >'" + (dir / "out") +
                              "' 2>&1 </dev/null";
  const int status = std::system(command.c_str());
  // The exit code has a meaning only when the process ended normally, so that is asked first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::ReadFile(dir / "out");
  EXPECT_EQ(test::ReadFile(dir / "out"), std::string("dravik ") + DRAVIK_VERSION + "\n");
}

class OpenFileTest : public testing::Test {
 protected:
  // The folder each dialog opens in and the name in its name box, by
  // opening both and cancelling.
  std::vector<std::pair<QString, QString>> DialogStarts() {
    std::vector<std::pair<QString, QString>> starts;
    // Each click below blocks until its dialog closes, so the shapefile dialog's entry comes first
    // and the drawing dialog's second.
    const test::ModalDriver driver([&starts](QWidget& dialog) {
      auto* fileDialog = qobject_cast<QFileDialog*>(&dialog);
      ASSERT_NE(fileDialog, nullptr);
      starts.emplace_back(
          fileDialog->directory().absolutePath(),
          fileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
      fileDialog->reject();
    });
    DravikF.Button1.click();
    DravikF.Button2.click();
    return starts;
  }

  // Declared before the window, so the folder outlives it.
  test::TempDir dir_;
  TDravikF DravikF;
};

TEST_F(OpenFileTest, FileArgumentFillsTheBoxesAndDialogsAsBrowsingDoes) {
  ::mkdir((dir_ / "maps").c_str(), 0700);
  // Only the folder is created, not roads.shp: the boxes and dialogs must take over the name
  // without the file.
  const std::string path = dir_ / "maps/roads.shp";
  const Read read = ReadArguments({path.c_str()});
  DravikF.ChooseShapefile(read.arguments.shapefile);
  EXPECT_EQ(DravikF.Edit1.text(), Q(path));
  EXPECT_EQ(DravikF.Edit2.text(), Q(dir_ / "maps/roads.dxf"));
  const std::vector<std::pair<QString, QString>> expected = {
      {Q(dir_ / "maps"), QStringLiteral("roads.shp")},
      {Q(dir_ / "maps"), QStringLiteral("roads.dxf")}};
  EXPECT_EQ(DialogStarts(), expected);
}

TEST_F(OpenFileTest, DroppedShapefilePartOpensAndAnythingElseIsRefused) {
  for (const char* name :
       {"roads.shp", "roads.shx", "roads.dbf", "道 路.shp", "notes.txt", "rivers.SHP"}) {
    // The files are empty, so accepting a drop rests on name and existence, not on contents.
    test::WriteFile(dir_ / name, "");
  }
  ::mkdir((dir_ / "folder.shp").c_str(), 0700);
  const auto file = [this](const char* name) { return QUrl::fromLocalFile(Q(dir_ / name)); };
  const auto urls = [](QList<QUrl> list) {
    // The list is captured by value because the function runs later, when the argument is gone.
    return [list](QMimeData& data) { data.setUrls(list); };
  };
  const auto text = [](QString plain) { return [plain](QMimeData& data) { data.setText(plain); }; };
  const struct {
    const char* what;
    std::function<void(QMimeData&)> fill;
    const char* opened;  // nullptr: refused
  } cases[] = {
      {"file URL", urls({file("roads.shp")}), "roads.shp"},
      {"file URL of the index", urls({file("roads.shx")}), "roads.shx"},
      {"URL with escapes", urls({file("道 路.shp")}), "道 路.shp"},
      {"upper-case extension", urls({file("rivers.SHP")}), "rivers.SHP"},
      {"all three parts", urls({file("roads.dbf"), file("roads.shp"), file("roads.shx")}),
       "roads.shp"},
      {"plain path", text(Q(dir_ / "roads.dbf")), "roads.dbf"},
      {"URL as text", text(file("roads.shp").toString() + QStringLiteral("\r\n")), "roads.shp"},
      {"remote URL", urls({QUrl(QStringLiteral("https://example.org/roads.shp"))}), nullptr},
      {"remote URL as text", text(QStringLiteral("https://example.org/roads.shp")), nullptr},
      {"not a shapefile part", urls({file("notes.txt")}), nullptr},
      {"missing file", urls({file("lakes.shp")}), nullptr},
      {"plain path of a missing file", text(Q(dir_ / "lakes.shp")), nullptr},
      {"folder", urls({file("folder.shp")}), nullptr},
      {"a shapefile and another file", urls({file("roads.shp"), file("notes.txt")}), nullptr},
      {"no URL", urls({}), nullptr},
  };
  // A child widget may take a drop itself before the window sees it, so each case is repeated on
  // the background, a line edit, the combo box's edit and the log's viewport.
  for (const auto& c : cases) {
    for (QWidget* target : std::initializer_list<QWidget*>{
             &DravikF, &DravikF.Edit1, DravikF.Edit4.lineEdit(), DravikF.Memo1.viewport()}) {
      SCOPED_TRACE(std::string(c.what) + " onto " + target->metaObject()->className());
      // Reset before each drop, as the one before may have filled the boxes.
      DravikF.Edit1.setText(QStringLiteral("kept1"));
      DravikF.Edit2.setText(QStringLiteral("kept2"));
      DravikF.Edit4.setText(QString());
      QMimeData data;
      c.fill(data);
      EXPECT_EQ(Drop(*target, data), c.opened != nullptr);
      if (c.opened != nullptr) {
        const QString opened = Q(dir_ / c.opened);
        EXPECT_EQ(DravikF.Edit1.text(), opened);
        // Cuts at the last dot whatever the case of the extension: rivers.SHP gives rivers.dxf.
        EXPECT_EQ(DravikF.Edit2.text(),
                  opened.left(opened.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".dxf"));
      } else {
        EXPECT_EQ(DravikF.Edit1.text(), QStringLiteral("kept1"));
        EXPECT_EQ(DravikF.Edit2.text(), QStringLiteral("kept2"));
        // A refused path must not end up as plain text in the field box either, even when that box
        // was the target.
        EXPECT_EQ(DravikF.Edit4.text(), QString());
      }
    }
  }
}

// The open dialog proposes the part that was dropped, roads.dbf, and not the .shp beside it.
TEST_F(OpenFileTest, DroppedFileMovesTheDialogsToo) {
  ::mkdir((dir_ / "maps").c_str(), 0700);
  test::WriteFile(dir_ / "maps/roads.dbf", "");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Q(dir_ / "maps/roads.dbf"))});
  ASSERT_TRUE(Drop(DravikF, data));
  const std::vector<std::pair<QString, QString>> expected = {
      {Q(dir_ / "maps"), QStringLiteral("roads.dbf")},
      {Q(dir_ / "maps"), QStringLiteral("roads.dxf")}};
  EXPECT_EQ(DialogStarts(), expected);
}

// Text that names no shapefile keeps its usual meaning: an edit box inserts it. This is the
// counterpart of the refused paths above.
TEST_F(OpenFileTest, BoxesStillTakeDraggedText) {
  QMimeData data;
  data.setText(QStringLiteral("NAME"));
  EXPECT_TRUE(Drop(*DravikF.Edit4.lineEdit(), data));
  EXPECT_EQ(DravikF.Edit4.text(), QStringLiteral("NAME"));
  EXPECT_FALSE(Drop(DravikF, data));  // the window's background takes no text
  EXPECT_EQ(DravikF.Edit1.text(), QString());
  EXPECT_EQ(DravikF.Edit2.text(), QString());
}

}  // namespace
}  // namespace dravik
