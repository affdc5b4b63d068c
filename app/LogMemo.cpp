/*
 * Writes whole lines into a text box through text cursors of its own, so the user's caret never
 * decides where a line lands. One flag, hasProgressLine_, splits the work: while it is set, the
 * last block belongs to the progress text and new lines go in before it; removal clears the flag
 * and deletes that block.
 */
#include "app/LogMemo.h"

#include <QEvent>
#include <QLocale>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace dravik {

LogMemo::LogMemo(QWidget* parent) : QPlainTextEdit(parent) {
  ReadDecimalSeparator();
}

void LogMemo::AppendLine(const QString& line) {
  if (hasProgressLine_) {
    // A cursor made from a block stands at its start. With "50%" as the last block, inserting
    // "done" gives "done50%", and insertBlock then splits it so that "50%" is a block of its own
    // again.
    QTextCursor cursor(document()->lastBlock());
    cursor.insertText(line);
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
    return;
  }
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  if (!cursor.block().text().isEmpty()) cursor.insertBlock();
  cursor.insertText(line);
  // The caret follows the new line, and the box scrolls to show it.
  setTextCursor(cursor);
  ensureCursorVisible();
}

void LogMemo::AppendLine(const std::string& utf8Line) {
  AppendLine(QString::fromStdString(utf8Line));
}

void LogMemo::ReplaceLine(int index, const QString& line) {
  QTextCursor cursor(document()->findBlockByNumber(index));
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

void LogMemo::ShowProgressLine(const QString& text) {
  if (!hasProgressLine_) {
    AppendLine(text);
    // Set only after AppendLine: with the flag already up, the text would land before the last log
    // line instead of after it.
    hasProgressLine_ = true;
    return;
  }
  QTextCursor cursor(document()->lastBlock());
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(text);
}

void LogMemo::RemoveProgressLine() {
  if (!hasProgressLine_) return;
  hasProgressLine_ = false;
  const QTextBlock line = document()->lastBlock();
  QTextCursor cursor(line);
  // With the line break before it, unless it took an empty log's only line.
  if (line.previous().isValid()) cursor.movePosition(QTextCursor::PreviousCharacter);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void LogMemo::changeEvent(QEvent* event) {
  // Qt hands every widget the application's new locale with this event.
  if (event->type() == QEvent::LocaleChange) ReadDecimalSeparator();
  QPlainTextEdit::changeEvent(event);
}

void LogMemo::ReadDecimalSeparator() {
  const QString separator = locale().decimalPoint();
  decimalSeparator_ = separator.isEmpty() ? std::string(".") : separator.toStdString();
}

}  // namespace dravik
