// shapelib file hooks for reading: a file that keeps its own position and a
// buffer filled with pread, so that a seek is only arithmetic and a record
// read is usually a copy from memory. stdio makes one lseek system call for
// every fseek, and shapelib seeks before every record of each file.
#pragma once

#include <shapefil.h>

namespace dravik {

// Sets the file hooks of `hooks` (open, read, seek, tell, close; write fails
// and flush has nothing to do). Files open only for reading: any other access mode fails as
// shapelib expects from its default hooks, with a null file.
void SetBufferedReadHooks(SAHooks& hooks);

// Reads up to `count` items of `itemSize` bytes from `at` in `file` through
// `hooks`, as shapelib reads a handle's file; gives how many whole items were
// read, 0 when the seek fails.
SAOffset ReadItemsAt(SAHooks& hooks, SAFile file, SAOffset at, void* into, SAOffset itemSize,
                     SAOffset count);

}  // namespace dravik
