// Checks on the files a test's process holds and on output that cannot be
// written.
#pragma once

#include <string>

namespace dravik::test {

// Number of file descriptors this process holds.
int OpenFileCount();

// The device on which every write fails with a full disk.
inline constexpr const char* kFullDevice = "/dev/full";

// Puts a link to kFullDevice at `path`; false when it cannot.
bool LinkToFullDevice(const std::string& path);

}  // namespace dravik::test
