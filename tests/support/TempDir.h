// A fresh folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>
#include <vector>

namespace dravik::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Whole-file helpers for checking outputs.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Lines of a CR LF text, without their line ends; fails the test when a line
// lacks its CR or the text does not end with a line end.
std::vector<std::string> CrLfLines(const std::string& text);

// Line `index` of `lines`; "" and a test failure when there is none.
std::string LineAt(const std::vector<std::string>& lines, std::size_t index);

}  // namespace dravik::test
