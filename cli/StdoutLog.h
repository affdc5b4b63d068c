// The conversion log of the command line: each line goes out as it comes,
// after the progress bar has been taken off the terminal; none with --quiet.
// Warnings go to standard error, with --quiet too.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include "convert/ConversionLog.h"

namespace dravik {

class StdoutLog : public ConversionLog {
 public:
  // `out` null: the lines are dropped.
  StdoutLog(std::ostream* out, std::ostream& err, std::string decimalSeparator,
            std::function<void()> beforeLine)
      : out_(out),
        err_(err),
        decimalSeparator_(std::move(decimalSeparator)),
        beforeLine_(std::move(beforeLine)) {}

  void AppendLine(const std::string& line) override {
    if (out_ == nullptr) return;
    beforeLine_();
    *out_ << line << '\n' << std::flush;
  }
  void Warn(const std::string& line) override {
    beforeLine_();
    if (out_ != nullptr) out_->flush();
    err_ << "dravik-convert: " << line << '\n' << std::flush;
  }
  std::string DecimalSeparator() const override { return decimalSeparator_; }

 private:
  std::ostream* out_;
  std::ostream& err_;
  std::string decimalSeparator_;
  std::function<void()> beforeLine_;
};

}  // namespace dravik
