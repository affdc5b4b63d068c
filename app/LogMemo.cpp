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
