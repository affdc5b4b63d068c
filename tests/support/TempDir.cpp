/*
 * Gives each test a private folder and the file and text checks to use on its output. The text
 * helpers report problems as non-fatal gtest failures and still return something, so the calling
 * test runs on.
 */
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace dravik::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "dravik-test-XXXXXX").string();
  // mkdtemp overwrites the six X's in place, so the string must be writable and afterwards holds
  // the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing, which in a destructor would end the
  // program.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool FileExists(const std::string& path) {
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      ADD_FAILURE() << "text does not end with a line end";
      lines.push_back(text.substr(start));
      break;
    }
    // An empty range has no CR of its own: in "a\r\n\n" the second line has start and lf both 3.
    if (lf == start || text[lf - 1] != '\r') {
      ADD_FAILURE() << "line " << lines.size() + 1 << " ends without CR";
      lines.push_back(text.substr(start, lf - start));
    } else {
      lines.push_back(text.substr(start, lf - 1 - start));
    }
    start = lf + 1;
  }
  return lines;
}

std::string LineAt(const std::vector<std::string>& lines, std::size_t index) {
  if (index >= lines.size()) {
    ADD_FAILURE() << "no line " << index << " among " << lines.size();
    return {};
  }
  return lines[index];
}

}  // namespace dravik::test
