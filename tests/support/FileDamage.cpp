/*
 * Damages files in place through system calls and builds the byte strings for such patches.
 * Patching and cutting throw std::runtime_error with the path when the system refuses.
 */
#include "tests/support/FileDamage.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

namespace dravik::test {

void PatchFile(const std::string& path, long offset, const std::string& bytes) {
  // Neither O_CREAT nor O_TRUNC: a missing file throws, and bytes outside the patch stay as they
  // are.
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), offset);
  ::close(fd);
  // A partial write counts as a failure too.
  if (n != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("cannot patch " + path);
}

void TruncateFile(const std::string& path, long size) {
  if (::truncate(path.c_str(), size) != 0) throw std::runtime_error("cannot cut " + path);
}

void ReplaceWithFolder(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
}

std::string BigEndian32(std::uint32_t value) {
  // Each cast keeps the low 8 bits: 0x01020304 gives the bytes 01 02 03 04.
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string LittleEndian32(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}

std::string LittleEndian16(std::uint16_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8)};
}

}  // namespace dravik::test
