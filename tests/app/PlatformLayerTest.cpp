// The pieces under the window: the error box text, the log box, the busy cursor.
#include <gtest/gtest.h>

#include <QApplication>
#include <stdexcept>

#include "app/BusyCursor.h"
#include "app/ErrorBox.h"
#include "app/LogMemo.h"

namespace dravik {
namespace {

// Tests three small pieces apart from a conversion: the text an error box shows, the log box and
// the scoped busy cursor. Log tests set the whole text, call one or more operations and compare
// the whole text again, so stray line breaks show up. The locale test swaps Qt's default through a
// scoped helper that restores it, since later tests share the process.
TEST(ErrorBoxTextTest, AddsAFullStopAfterCharactersThatSortAboveIt) {
  // The last character decides by its code. "-" is 2D and comes before "." at 2E, so "a-" stays;
  // "/" is 2F, so "a/" becomes "a/.". An empty message stays empty.
  const struct {
    QString message;
    QString shown;
  } cases[] = {
      {QStringLiteral("ファイルが見つかりません"), QStringLiteral("ファイルが見つかりません.")},
      {QStringLiteral("I/O エラー (1)"), QStringLiteral("I/O エラー (1)")},  // ")" sorts below
      {QStringLiteral("done."), QStringLiteral("done.")},
      {QStringLiteral("a-"), QStringLiteral("a-")},
      {QStringLiteral("a/"), QStringLiteral("a/.")},
      {QStringLiteral("x 9"), QStringLiteral("x 9.")},
      {QStringLiteral("絵文字🙂"), QStringLiteral("絵文字🙂.")},  // outside the BMP
      {QString(), QString()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message.toStdString();
}

// An empty last line is filled instead of being followed by a new one, so "開始" and "開始" with a
// line break both end as the same two lines.
TEST(LogMemoTest, AppendsAWholeLineAtTheEndWhatTheBoxHolds) {
  const struct {
    QString before;
    QString after;
  } cases[] = {
      {QStringLiteral("開始"), QStringLiteral("開始\nline")},
      {QStringLiteral("開始\ntyped"), QStringLiteral("開始\ntyped\nline")},
      {QStringLiteral("開始\n"), QStringLiteral("開始\nline")},  // the user pressed Enter
      {QString(), QStringLiteral("line")},                       // the user emptied it
  };
  for (const auto& c : cases) {
    LogMemo memo(nullptr);
    memo.setPlainText(c.before);
    memo.moveCursor(QTextCursor::Start);  // the caret plays no part
    memo.AppendLine(std::string("line"));
    EXPECT_EQ(memo.toPlainText(), c.after) << c.before.toStdString();
  }
}

TEST(LogMemoTest, ReplacesOneLine) {
  LogMemo memo(nullptr);
  memo.setPlainText(QStringLiteral("Memo1\nsecond"));
  memo.ReplaceLine(0, QStringLiteral("開始"));
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("開始\nsecond"));
}

// Qt's default locale changed and announced for one test, the one before
// back and announced when the test ends.
class ScopedDefaultLocale {
 public:
  explicit ScopedDefaultLocale(const QLocale& locale) { Announce(locale); }
  ~ScopedDefaultLocale() { Announce(saved_); }
  ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
  ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

 private:
  static void Announce(const QLocale& locale) {
    // The default is set before the event goes out, so that a handler asking for the locale gets
    // the new one.
    QLocale::setDefault(locale);
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
  }

  // Initialised before the constructor's body runs, so it holds the default from before the
  // change.
  const QLocale saved_;
};

TEST(LogMemoTest, FollowsTheLocaleThatQtAnnounces) {
  QWidget window;
  LogMemo memo(&window);
  EXPECT_EQ(memo.DecimalSeparator(), ",");  // the test process runs in de_DE
  {
    const ScopedDefaultLocale english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(memo.DecimalSeparator(), ".");
  }
  EXPECT_EQ(memo.DecimalSeparator(), ",");
}

// From "開始" and "line", the second call replaces 10% with 20%, the appended "next" goes above it,
// and removal leaves "開始", "line", "next".
TEST(LogMemoTest, ProgressLineChangesInPlaceStaysLastAndLeavesNoTrace) {
  const QString before[] = {QStringLiteral("開始\nline"), QStringLiteral("開始\n"), QString()};
  for (const QString& text : before) {
    LogMemo memo(nullptr);
    memo.setPlainText(text);
    memo.ShowProgressLine(QStringLiteral("10%"));
    memo.ShowProgressLine(QStringLiteral("20%"));
    // The second form is for the box that was empty, where the progress line is the only line.
    EXPECT_TRUE(memo.toPlainText().endsWith(QStringLiteral("\n20%")) ||
                memo.toPlainText() == QStringLiteral("20%"))
        << memo.toPlainText().toStdString();
    memo.AppendLine(std::string("next"));
    EXPECT_TRUE(memo.toPlainText().endsWith(QStringLiteral("next\n20%")))
        << memo.toPlainText().toStdString();
    memo.RemoveProgressLine();
    EXPECT_FALSE(memo.HasProgressLine());
    // Exactly what appending alone would have given.
    LogMemo plain(nullptr);
    plain.setPlainText(text);
    plain.AppendLine(std::string("next"));
    EXPECT_EQ(memo.toPlainText(), plain.toPlainText()) << text.toStdString();
  }
}

TEST(BusyCursorTest, ShowsTheBusyCursorWhileItLivesAndRestoresItOnEveryPath) {
  {
    const BusyCursor busy;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  try {
    // Unwinding destroys this object before the handler runs, so the cursor is back without any
    // code in the catch block.
    const BusyCursor busy;
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace dravik
