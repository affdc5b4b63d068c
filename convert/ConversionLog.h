// Where a conversion run reports: whole lines appended at the end, UTF-8.
#pragma once

#include <string>

namespace dravik {

class ConversionLog {
 public:
  virtual ~ConversionLog() = default;
  virtual void AppendLine(const std::string& line) = 0;
  // The decimal separator of the numbers shown in the log (the user's locale).
  virtual std::string DecimalSeparator() const { return "."; }
};

}  // namespace dravik
