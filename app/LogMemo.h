// The conversion log's box: a multi-line plain-text box that the user may
// edit and to which a run appends whole lines, always at the end. It also
// gives the run the decimal separator of the user's locale, read when the box
// is created and again whenever Qt announces a locale change.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <string>

#include "convert/ConversionLog.h"

namespace dravik {

class LogMemo : public QPlainTextEdit, public ConversionLog {
 public:
  explicit LogMemo(QWidget* parent);

  // Puts the line after whatever the box holds, wherever the caret stands.
  // An empty last line (a log the user emptied, or one ending in a line
  // break) takes the text itself, so no blank line appears before it.
  void AppendLine(const QString& line);
  void AppendLine(const std::string& utf8Line) override;

  // Replaces the text of line `index` (counted from 0), which must exist.
  void ReplaceLine(int index, const QString& line);

  // A line after the log that shows how far a run has come: the first call
  // appends it, later ones change its text in place, and lines appended
  // meanwhile go before it. Nobody else may edit the box while it shows (the
  // window keeps the box read-only during a run).
  void ShowProgressLine(const QString& text);
  // Takes the progress line away, leaving the log as if it had never shown.
  void RemoveProgressLine();
  bool HasProgressLine() const { return hasProgressLine_; }

  std::string DecimalSeparator() const override { return decimalSeparator_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void ReadDecimalSeparator();

  std::string decimalSeparator_;
  bool hasProgressLine_ = false;  // the last line is the progress line
};

}  // namespace dravik
