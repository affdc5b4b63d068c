// Writing a site drawing's project file, in the form ReadSiteProject reads
// (SiteProject.h): what the window saves of a drawing of several sources.
#pragma once

#include <string>

#include "convert/site/SiteProject.h"
#include "rtl/FdIo.h"

namespace dravik {

// The project file's text for a file in `folder`: a path that lies in the
// folder or under it is written relative to it, so that the folder can move
// with its data; any other path stays absolute. Settings left empty are
// left out.
std::string SiteProjectText(const SiteProject& project, const std::string& folder);

// Writes `project` to `path` through a file that takes the place of the one
// there only once it is whole: a failed save leaves the old file as it was.
// Raises EInOutError naming the path. `calls` makes the system calls; tests
// hand in their own.
void WriteSiteProject(const SiteProject& project, const std::string& path,
                      const FdCalls& calls = SystemFdCalls());

}  // namespace dravik
