// Advice to the system about memory a run is about to fill.
#pragma once

#include <cstddef>

namespace dravik {

// Asks the system to back the whole pages of [data, data + size) with large
// pages where it can and to map them at once, as memory that is about to be
// written from end to end. On a virtual machine a first write to each small
// page is a costly fault of its own; mapped at once, a few megabytes take a
// fraction of that time. Advice only: where the system takes none of it,
// the pages are mapped one by one as they are written, as without it.
void PrepareForFilling(void* data, std::size_t size) noexcept;

// Memory for `size` bytes that starts on a large page (2 MiB) and spans whole
// large pages, asked to be backed by them: its first write maps 2 MiB at
// once where the system allows. Its bytes are undefined. Released with
// std::free, as any malloc'ed memory; null when there is not enough.
void* AllocateInLargePages(std::size_t size) noexcept;

}  // namespace dravik
