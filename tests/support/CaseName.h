// Names of the cases of a table-driven test, as gtest takes them.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace dravik::test {

// The case's `name` member with every character but letters and digits
// made "_": "shx is a FIFO" becomes "shx_is_a_FIFO".
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.name;
    for (char& ch : name) {
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
  }
};

}  // namespace dravik::test
