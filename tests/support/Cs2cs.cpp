#include "tests/support/Cs2cs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <utility>

#include "rtl/NumberParse.h"
#include "tests/support/TempDir.h"

namespace dravik::test {

std::vector<Vertex> Cs2cs(const std::string& source, const std::string& target,
                          const std::vector<Vertex>& points, bool swapIn, bool swapOut) {
  TempDir dir;
  std::ostringstream input;
  input.precision(17);
  for (const Vertex& p : points) {
    input << (swapIn ? p.y : p.x) << ' ' << (swapIn ? p.x : p.y) << '\n';
  }
  WriteFile(dir / "in.txt", input.str());
  // cs2cs takes PROJ strings as words around "+to", other texts as two
  // arguments, here in single quotes (no WKT holds one).
  const bool projStrings = source.rfind('+', 0) == 0 && target.rfind('+', 0) == 0;
  const std::string systems =
      projStrings ? source + " +to " + target : "'" + source + "' '" + target + "'";
  const std::string command = std::string("'") + DRAVIK_CS2CS + "' -f %.10f " + systems + " <'" +
                              (dir / "in.txt") + "' >'" + (dir / "out.txt") + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;

  std::vector<Vertex> out;
  std::istringstream lines(ReadFile(dir / "out.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string a;
    std::string b;
    fields >> a >> b;
    // cs2cs marks a point it cannot transform with "*".
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Read as written, whatever the process's locale (the window's tests run
    // under one with a decimal comma).
    double first = a == "*" ? nan : AtofClassic(a);
    double second = b == "*" ? nan : AtofClassic(b);
    if (swapOut) std::swap(first, second);
    out.push_back({first, second});
  }
  EXPECT_EQ(out.size(), points.size()) << command;
  return out;
}

}  // namespace dravik::test
