// The window right after start-up, its keys, and closing it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/DravikU.h"
#include "tests/app/ExecWithin.h"
#include "tests/app/ModalDriver.h"
#include "tests/support/TempDir.h"

namespace dravik {
namespace {

// Checks the main window through its public widgets: texts, tab order, geometry, keys and closing,
// plus how the real program treats one signal. Each window test builds its own TDravikF, so
// nothing carries over between tests. Tests that depend on focus or keys show the window and wait
// until it is active first. The key test passes in a counting conversion in place of a real one,
// and the last test starts the built program as a separate process through a shell script.
TEST(StartUpTest, WindowOpensEmptyWithTheLogStarted) {
  TDravikF DravikF;
  DravikF.show();
  // Qt reports a focus widget only while one of the application's windows is active, so the focus
  // check below depends on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&DravikF));

  EXPECT_EQ(DravikF.windowTitle(), QStringLiteral("ShapeデータからDXFファイルを作成する"));
  EXPECT_EQ(QCoreApplication::applicationName(), QString::fromUtf8(kApplicationTitle));
  for (const QLineEdit* box : {&DravikF.Edit1, &DravikF.Edit2, &DravikF.Edit3}) {
    EXPECT_EQ(box->text(), QString()) << box->objectName().toStdString();
  }
  EXPECT_EQ(DravikF.Edit4.text(), QString());
  EXPECT_EQ(DravikF.Edit4.count(), 0) << "no fields before a shapefile";
  EXPECT_EQ(DravikF.Label5.text(), QString());
  EXPECT_EQ(DravikF.Label6.text(), QString());
  EXPECT_FALSE(DravikF.Button6.isVisible());
  EXPECT_EQ(DravikF.Memo1.toPlainText(), QStringLiteral("開始"));
  EXPECT_EQ(QApplication::focusWidget(), &DravikF.Edit1);

  // Edit1 stands at both ends, so the last comparison proves that Tab wraps round from Button5 to
  // the first box.
  const std::vector<const QWidget*> tabOrder = {
      &DravikF.Edit1,   &DravikF.Button1, &DravikF.Edit2, &DravikF.Button2,   &DravikF.Button3,
      &DravikF.Button4, &DravikF.Edit3,   &DravikF.Edit4, &DravikF.CheckBox1, &DravikF.Button7,
      &DravikF.Memo1,   &DravikF.Button5, &DravikF.Edit1};
  for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) {
    // The raw focus chain also holds widgets that Tab passes over, so the loop below walks on to
    // the next real stop.
    QWidget* next = tabOrder[i]->nextInFocusChain();
    // The field list's own line edit hands its focus to the list; the
    // proposal's button is hidden.
    while (next->focusPolicy() == Qt::NoFocus || next->focusProxy() != nullptr ||
           !next->isVisible()) {
      next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, tabOrder[i + 1]) << "after tab stop " << i;
  }
}

TEST(StartUpTest, WindowAndControlsAreLaidOutAsDefined) {
  TDravikF DravikF;
  // The definition's 280 pixels, and below the log the summary, the systems applied
  // and the notice.
  EXPECT_EQ(DravikF.minimumSize(), QSize(526, 382));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  EXPECT_EQ(DravikF.maximumSize(), QSize(526, 382));
  EXPECT_EQ(DravikF.pos(), QPoint(192, 119));
  const Qt::WindowFlags flags = DravikF.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  // QFontInfo gives the font actually matched, not the one asked for, so this fails where
  // IPAPGothic is not installed.
  EXPECT_EQ(QFontInfo(DravikF.Memo1.font()).family(), QStringLiteral("IPAPGothic"));
  // pixelSize() is -1 for a font set in points, so this also holds the font to a size in pixels.
  EXPECT_EQ(DravikF.font().pixelSize(), 12);

  struct Control {
    const QWidget* widget;
    QString text;
    QRect rect;  // labels size themselves to their text: the font decides their width
  };
  const std::vector<Control> controls = {
      {&DravikF.Label1, QStringLiteral("シェープファイル名(SHP)"), {8, 8, 126, 12}},
      {&DravikF.Edit1, {}, {16, 24, 385, 20}},
      {&DravikF.Button1, QStringLiteral("参\u3000照"), {328, 0, 73, 25}},
      {&DravikF.Label2, QStringLiteral("ＤＸＦファイル名(DXF)"), {8, 56, 108, 12}},
      {&DravikF.Edit2, {}, {16, 72, 385, 20}},
      {&DravikF.Button2, QStringLiteral("参\u3000照"), {328, 48, 75, 25}},
      {&DravikF.Button3, QStringLiteral("変\u3000換"), {424, 24, 75, 25}},
      {&DravikF.Button4, QStringLiteral("閉じる"), {424, 104, 75, 25}},
      {&DravikF.Label3, QStringLiteral("最大Elm数"), {168, 112, 55, 12}},
      {&DravikF.Edit3, {}, {176, 128, 49, 20}},
      {&DravikF.Label4, QStringLiteral("画層用フィールド名"), {8, 104, 98, 12}},
      {&DravikF.Edit4, {}, {16, 128, 121, 20}},
      {&DravikF.Memo1, {}, {16, 160, 489, 113}},
      {&DravikF.Button5, QStringLiteral("詳細設定"), {424, 132, 75, 25}},
      {&DravikF.Label5, {}, {16, 278, 489, 14}},
      {&DravikF.Button6, QStringLiteral("提案を採用"), {424, 300, 75, 25}},
  };
  for (const Control& c : controls) {
    SCOPED_TRACE(c.text.toStdString());
    // Only labels with a text get the tolerant width check. Label5 is empty, so it falls through
    // to the last branch and must match its rectangle exactly.
    if (auto* label = qobject_cast<const QLabel*>(c.widget);
        label != nullptr && !c.text.isEmpty()) {
      EXPECT_EQ(label->text(), c.text);
      EXPECT_EQ(label->pos(), c.rect.topLeft());
      // A font that is not metric-compatible, or none with Japanese
      // glyphs, gives other widths.
      EXPECT_NEAR(label->width(), c.rect.width(), 3);
    } else if (auto* button = qobject_cast<const QPushButton*>(c.widget)) {
      EXPECT_EQ(button->text(), c.text);
      EXPECT_EQ(button->geometry(), c.rect);
      // In a Qt dialog Enter presses a default or auto-default button, which would compete with
      // Enter in a box starting a conversion.
      EXPECT_FALSE(button->autoDefault() || button->isDefault());
    } else {
      EXPECT_EQ(c.widget->geometry(), c.rect);
    }
  }

  EXPECT_EQ(DravikF.Memo1.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(DravikF.Memo1.lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_FALSE(DravikF.Memo1.isReadOnly());
}

TEST(StartUpTest, EscPressesNothingAndEnterInABoxConverts) {
  // Declared before the window, so the counter outlives the callback that holds a reference to it.
  int runs = 0;
  TDravikF DravikF([&runs](const ConversionOptions&, ConversionLog&) { ++runs; });
  DravikF.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&DravikF));
  test::ModalDriver driver([](QWidget& dialog) { dialog.close(); });
  // Edit4 is a combo box; its inner line edit is what receives typed keys.
  std::vector<QWidget*> boxes = {&DravikF.Edit1, &DravikF.Edit2, &DravikF.Edit3,
                                 DravikF.Edit4.lineEdit()};
  for (QWidget* box : boxes) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Escape);
  }
  // Lets queued events run, so that a dialog or a close set off late by Esc would show up in the
  // checks below.
  QTest::qWait(50);
  EXPECT_EQ(driver.Count(), 0);
  EXPECT_TRUE(DravikF.isVisible());
  EXPECT_EQ(DravikF.Memo1.toPlainText(), QStringLiteral("開始"));

  for (std::size_t i = 0; i < boxes.size(); ++i) {
    boxes[i]->setFocus();
    QTest::keyClick(boxes[i], Qt::Key_Return);
    // The run must be over before the next box gets its Enter, and before the count is read.
    ASSERT_TRUE(QTest::qWaitFor([&DravikF] { return !DravikF.Converting(); }, 5000));
    // Exactly one run per Enter: 1 after the first box, 4 after the last.
    EXPECT_EQ(runs, static_cast<int>(i) + 1) << "box " << i;
  }
  EXPECT_EQ(driver.Count(), 0);
  // One closing line per run, so the log must also keep the lines of earlier runs.
  EXPECT_EQ(DravikF.Memo1.toPlainText().count(QStringLiteral("終了")), 4);
}

TEST(StartUpTest, CloseButtonEndsTheEventLoop) {
  TDravikF DravikF;
  DravikF.show();
  // The zero timer fires only once the event loop is running, so the click ends a loop that has
  // already started.
  QTimer::singleShot(0, &DravikF,
                     [&DravikF] { QTest::mouseClick(&DravikF.Button4, Qt::LeftButton); });
  EXPECT_EQ(test::ExecWithin(5000), 0);
  EXPECT_FALSE(DravikF.isVisible());
}

// A file-size limit (ulimit -f) must fail a run with its message, not kill
// the window: the running program ignores SIGXFSZ, as the kernel reports it.
TEST(StartUpTest, ProgramIgnoresTheFileSizeLimitSignal) {
  const test::TempDir dir;
  // env replaces itself with the program, so $! is the program's own process id. SigIgn is a hex
  // mask with signal n at bit n - 1; SIGXFSZ is 25 on common Linux platforms, hence the shift by
  // 24: 0x1001000 >> 24 gives 1. The signal is set up some time after the start, so the script
  // polls up to 200 times, 0.05 s apart, about 10 seconds in all.
  const std::string script =
      "env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME='" + dir.Path() +
      "' '" DRAVIK_WINDOW
      "' </dev/null >/dev/null 2>&1 & p=$!; i=0; while [ $i -lt 200 ]; do "
      "m=$(awk '/^SigIgn/ { print $2 }' /proc/$p/status); "
      "if [ $(( (0x$m >> 24) & 1 )) = 1 ]; then kill $p; exit 0; fi; sleep 0.05; i=$((i + 1)); "
      "done; kill $p; exit 1";
  // Run from a file, the script's own quotes and dollar signs need no second layer of shell
  // quoting.
  test::WriteFile(dir / "check.sh", script);
  const std::string command = "sh '" + (dir / "check.sh") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << script;
}

}  // namespace
}  // namespace dravik
