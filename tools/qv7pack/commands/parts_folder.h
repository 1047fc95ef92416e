// Where qv7pack finds the parts of what it hands out that other builds make (the web page's
// program, the Windows exe): beside an installed qv7pack in its share/qv7inv/, or, run from
// its build tree, in the folders of the source tree's build/ that scripts/web.sh and
// scripts/windows.sh fill (build/web, build/windows/parts).
#pragma once

#include <string>

namespace qv7pack {

// The folder `name` ("web", "windows") of the installed parts or of the build tree, and the
// command that makes it there.
struct PartsFolder {
    std::string path;
    std::string madeBy;
};
PartsFolder FindPartsFolder(const std::string& name);

}  // namespace qv7pack
