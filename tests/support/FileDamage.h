// Small edits that damage a good shapefile in one known way.
#pragma once

#include <cstdint>
#include <string>

namespace dravik::test {

// Overwrites bytes of `path` at `offset`.
void PatchFile(const std::string& path, long offset, const std::string& bytes);
// Cuts `path` to `size` bytes.
void TruncateFile(const std::string& path, long size);
// Puts an empty folder where the file `path` was.
void ReplaceWithFolder(const std::string& path);

// Integers as the files hold them.
std::string BigEndian32(std::uint32_t value);
std::string LittleEndian32(std::uint32_t value);
std::string LittleEndian16(std::uint16_t value);

}  // namespace dravik::test
