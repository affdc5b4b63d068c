// shapelib file hooks for reading: a file that keeps its own position and a
// buffer filled with pread, so that a seek is only arithmetic and a record
// read is usually a copy from memory. stdio makes one lseek system call for
// every fseek, and shapelib seeks before every record of each file.
#pragma once

#include <string>

#include <shapefil.h>

#include "rtl/UniqueFd.h"

namespace dravik {

// shapelib tells of a file that cannot be opened or read only by a null
// handle, a null record or a null value, the same as of a damaged file. The
// hooks note on each thread the first of their system calls that failed
// there (an open other than of a missing file, a read), so that the caller
// reports that cause, the errno and the file, instead of damage.
// Forgets what was noted on this thread: called before the shapelib call.
void ForgetReadFailure() noexcept;
// Raises EInOutError for the failure noted on this thread since, if any.
void RaiseReadFailure();

// Sets the file hooks of `hooks` (open, read, seek, tell, close; write fails
// and flush has nothing to do). Files open only for reading: any other access mode fails as
// shapelib expects from its default hooks, with a null file.
void SetBufferedReadHooks(SAHooks& hooks);

// A file of these hooks over `fd`, open for reading the regular file `path`,
// as their open gives one for a path; null with errno set (and noted for
// RaiseReadFailure) when it cannot be made.
SAFile OpenBufferedReadFile(UniqueFd fd, const std::string& path) noexcept;

}  // namespace dravik
