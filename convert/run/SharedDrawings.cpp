#include "convert/run/SharedDrawings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "rtl/PathExt.h"
#include "rtl/UniqueFd.h"

namespace dravik {
namespace {

struct Identity {
  dev_t device;
  ino_t inode;
  auto operator<=>(const Identity&) const = default;
};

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
      if (::lstat(path.c_str(), &st) == 0 && Identity{st.st_dev, st.st_ino} == identity) {
        ::unlink(path.c_str());
      }
    }
  }

  // The identity of the file `path` names, made empty when there is none.
  std::optional<Identity> Of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return Identity{st.st_dev, st.st_ino};
    if (errno != ENOENT) return std::nullopt;
    UniqueFd made(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600));
    // EEXIST: another spelling of the name made it just now.
    if (!made.IsOpen() && errno == EEXIST && ::stat(path.c_str(), &st) == 0) {
      return Identity{st.st_dev, st.st_ino};
    }
    if (!made.IsOpen() || ::fstat(made.Get(), &st) != 0) return std::nullopt;
    const Identity identity{st.st_dev, st.st_ino};
    made_.emplace_back(path, identity);
    return identity;
  }

 private:
  std::vector<std::pair<std::string, Identity>> made_;
};

}  // namespace

std::optional<std::pair<std::size_t, std::size_t>> FindSharedFile(
    const std::vector<std::string>& paths) {
  Probes probes;
  std::map<Identity, std::size_t> seen;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::optional<Identity> identity = probes.Of(paths[i]);
    if (!identity) continue;
    const auto [earlier, added] = seen.emplace(*identity, i);
    if (!added) return std::make_pair(earlier->second, i);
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
