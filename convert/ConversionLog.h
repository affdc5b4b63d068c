// Where a conversion run reports: whole lines appended at the end, UTF-8.
#pragma once

#include <string>

namespace dravik {

class ConversionLog {
 public:
  virtual ~ConversionLog() = default;
  virtual void AppendLine(const std::string& line) = 0;
  // Something the user should know although the run goes on (data in
  // degrees, a doubtful encoding): a line of the log, unless the front end
  // shows warnings apart from it.
  virtual void Warn(const std::string& line) { AppendLine(line); }
  // The decimal separator of the numbers shown in the log (the user's locale).
  virtual std::string DecimalSeparator() const { return "."; }
};

}  // namespace dravik
