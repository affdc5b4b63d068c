// The conversion log of the command line: each line goes out as it comes.
#pragma once

#include <ostream>
#include <string>

#include "convert/ConversionLog.h"

namespace dravik {

class StdoutLog : public ConversionLog {
 public:
  StdoutLog(std::ostream& out, std::string decimalSeparator)
      : out_(out), decimalSeparator_(std::move(decimalSeparator)) {}
  void AppendLine(const std::string& line) override { out_ << line << '\n' << std::flush; }
  std::string DecimalSeparator() const override { return decimalSeparator_; }

 private:
  std::ostream& out_;
  std::string decimalSeparator_;
};

}  // namespace dravik
