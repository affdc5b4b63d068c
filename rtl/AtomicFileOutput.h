// A file that takes the place of the one at its path only once it is whole.
//
// The bytes go to a new file in the target's folder: an unnamed one
// (O_TMPFILE) where the file system has it, else a hidden one with a name of
// its own, created exclusively. Commit() hands it to the disk, closes it and
// renames it over the target, so the path holds either the file it held
// before or the whole new one, whatever happens: a failure, a kill, a power
// loss, another run writing the same path (the last to finish wins).
// Destroying the output without Commit() removes the new file and nothing
// else: that is how a failed or cancelled run ends.
//
// A target that cannot take a file's place, nor be rewritten where it was
// written (a FIFO, a terminal, /dev/stdout), gets the same promise another
// way: the bytes go to a private temporary copy, unnamed, in the folder of
// temporary files ($TMPDIR, else /tmp), which may be written anywhere and
// again, and Commit() passes the whole copy to the target. A failed or
// cancelled run passes nothing; the target's reader then sees its end at
// once.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "rtl/FdIo.h"
#include "rtl/FileIdentity.h"
#include "rtl/UniqueFd.h"

namespace dravik {

class AtomicFileOutput {
 public:
  // Whether Commit() waits until the file and its name are on the disk
  // (fsync), so that they survive a power loss too.
  enum class Durability { kSynced, kRenamedOnly };

  // The output for `path` as the user names it. A symbolic link there is
  // followed to the file it names, which is replaced while the link stays.
  // A folder there is refused. A path that names a file of another kind (a
  // FIFO, a device: IsWrittenInPlace) is opened at once, as it is, and gets
  // the whole output at Commit(): opening a FIFO waits for its reader and a
  // write to a full one for room, in steps that look at `stop` (when given),
  // so that a request to stop ends the wait at once with EInOutError for
  // ECANCELED. Raises EInOutError naming `path`, or for the temporary copy
  // the folder of temporary files.
  static AtomicFileOutput ForPath(const std::string& path, Durability durability,
                                  const FdCalls& calls = SystemFdCalls(),
                                  const std::atomic<bool>* stop = nullptr);

  // The output for the entry `name` of the open folder `folder`, whatever the
  // entry is: a link or FIFO there is replaced, never followed or opened; a
  // folder is refused. `path` names the file in messages.
  static AtomicFileOutput InFolder(UniqueFd folder, const std::string& name, std::string path,
                                   Durability durability, const FdCalls& calls = SystemFdCalls());

  AtomicFileOutput(AtomicFileOutput&& other) noexcept;
  AtomicFileOutput& operator=(AtomicFileOutput&&) = delete;
  AtomicFileOutput(const AtomicFileOutput&) = delete;
  AtomicFileOutput& operator=(const AtomicFileOutput&) = delete;
  // Without a successful Commit(): removes the new file. Never raises.
  ~AtomicFileOutput();

  // Whether `path` names a file that an output is written into as it is
  // (a FIFO, a character or block device, a socket), links followed as the
  // kernel follows them (/dev/stdout's too): no file takes its place.
  static bool IsWrittenInPlace(const std::string& path) noexcept;

  // Where the bytes go until Commit(), and the calls that write them there:
  // a regular file, which may be written at any offset (pwrite).
  int Fd() const noexcept { return file_.Get(); }
  const FdCalls& Calls() const noexcept { return calls_; }
  const std::string& Path() const noexcept { return path_; }
  // The file that Fd() writes into, for messages: the path, or the folder of
  // temporary files for a copy passed on at Commit().
  const std::string& WritePath() const noexcept {
    return copyFolder_.empty() ? path_ : copyFolder_;
  }

  // Closes the file and puts it in place. On failure the target is left as
  // it was, the new file is removed when the output goes, and EInOutError
  // naming the path is raised. Returns 0, or the errno of the folder's sync
  // when only that failed: the target then holds the new file, but a power
  // loss may yet take its new name.
  [[nodiscard]] int Commit();

 private:
  AtomicFileOutput(const FdCalls& calls, std::string path, Durability durability);
  static AtomicFileOutput Direct(const std::string& target, std::string path, const FdCalls& calls,
                                 const std::atomic<bool>* stop);
  void CreateCopy();
  void PassCopyOn();
  // `replaced`: the file the new one replaces, whose owner, group and
  // permission bits it takes.
  void CreateTemporary(const std::optional<struct stat>& replaced);
  void NameUnnamedFile();
  void Abandon() noexcept;

  const FdCalls& calls_;
  std::unique_ptr<FdCalls> waiting_;  // calls_ that wait for room in `direct_`
  std::string path_;                  // as the caller named it, for messages
  Durability durability_;
  UniqueFd file_;
  UniqueFd direct_;         // a target written as it is, which gets file_'s bytes at Commit()
  std::string copyFolder_;  // where file_ lies when it is such a target's copy
  UniqueFd folder_;         // closed for a target written as it is
  std::string name_;        // the target's name in folder_
  std::string temporary_;   // the new file's name in folder_; empty while it has none
  bool unnamed_ = false;    // created with O_TMPFILE and not yet linked
  FileIdentity identity_;   // of the new file, to remove no other
};

}  // namespace dravik
