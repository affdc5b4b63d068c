#include "convert/checks/SharedDrawings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <utility>

#include "convert/shapefile/ShapefileParts.h"
#include "rtl/FileIdentity.h"
#include "rtl/InOutError.h"
#include "rtl/PathExt.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

// The files made for the question, removed when it is answered: each only
// while its name still names it.
class Probes {
 public:
  Probes() = default;
  Probes(const Probes&) = delete;
  Probes& operator=(const Probes&) = delete;
  ~Probes() {
    for (const auto& [path, identity] : made_) {
      struct stat st {};
      if (::lstat(path.c_str(), &st) == 0 && IdentityOf(st) == identity) ::unlink(path.c_str());
    }
  }

  // The identity of the file that a drawing written at `path` goes to:
  // the file there, links followed, or one made empty where a link to
  // nothing (or the path itself) points, as the drawing would be.
  std::optional<FileIdentity> Of(const std::string& path) {
    std::string target;
    try {
      target = FollowLinks(path, IoOperation::kCreate);
    } catch (const EInOutError&) {
      return std::nullopt;
    }
    if (const std::optional<FileIdentity> there = IdentityOfPath(target)) return there;
    if (errno != ENOENT) return std::nullopt;
    UniqueFd made(::open(target.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
    // EEXIST: another spelling of the name made it just now.
    if (!made.IsOpen()) return errno == EEXIST ? IdentityOfPath(target) : std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOfFd(made.Get());
    if (identity) made_.emplace_back(target, *identity);
    return identity;
  }

 private:
  std::vector<std::pair<std::string, FileIdentity>> made_;
};

}  // namespace

std::optional<BatchClash> FindBatchClash(const std::vector<BatchDrawing>& jobs) {
  Probes probes;
  std::map<FileIdentity, std::size_t> drawings;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    const std::optional<FileIdentity> identity = probes.Of(jobs[i].drawing);
    if (!identity) continue;
    const auto [earlier, added] = drawings.emplace(*identity, i);
    if (!added) return BatchClash{earlier->second, i, jobs[i].drawing, false};
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    for (const std::string& input : EveryPartPath(RemoveFileExt(jobs[i].shapefile))) {
      const std::optional<FileIdentity> identity = IdentityOfPath(input);
      if (!identity) continue;
      if (const auto drawing = drawings.find(*identity); drawing != drawings.end()) {
        return BatchClash{drawing->second, i, input, true};
      }
    }
  }
  return std::nullopt;
}

std::string DrawingName(const std::string& shapefile) {
  return SplitFolderAndName(RemoveFileExt(shapefile)).second;
}

std::string DrawingInFolder(const std::string& shapefile, const std::string& folder) {
  const std::string name = DrawingName(shapefile) + ".dxf";
  return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace dravik
