/*
 * Asks the system directly about descriptors and links.
 */
#include "tests/support/FileHandles.h"

#include <unistd.h>

#include <filesystem>

namespace dravik::test {

int OpenFileCount() {
  int n = 0;
  // The iteration's own descriptor on the folder is counted too.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

bool LinkToFullDevice(const std::string& path) {
  return ::symlink(kFullDevice, path.c_str()) == 0;
}

}  // namespace dravik::test
