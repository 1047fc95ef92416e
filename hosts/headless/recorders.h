// The recordings a build can make, chosen by the file's name.
#pragma once

#include <memory>
#include <string>

#include "hosts/headless/picture_files.h"

namespace headless {

// A recorder writing `path` (a name --record took), opened; null, with a line on stderr, when
// the file cannot be made or this build has no encoder for it. A video encoder runs `threads`
// threads.
std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int threads);

}  // namespace headless
