// shapelib file hooks for reading: a file that keeps its own position and a
// buffer filled with pread, so that a seek is only arithmetic and a record
// read is usually a copy from memory. stdio makes one lseek system call for
// every fseek, and shapelib seeks before every record of each file.
#pragma once

#include <shapefil.h>

#include "rtl/UniqueFd.h"

namespace dravik {

// Sets the file hooks of `hooks` (open, read, seek, tell, close; write fails
// and flush has nothing to do). Files open only for reading: any other access mode fails as
// shapelib expects from its default hooks, with a null file.
void SetBufferedReadHooks(SAHooks& hooks);

// A file of these hooks over `fd`, open for reading a regular file, as their
// open gives one for a path; null with errno set when it cannot be made.
SAFile OpenBufferedReadFile(UniqueFd fd) noexcept;

}  // namespace dravik
