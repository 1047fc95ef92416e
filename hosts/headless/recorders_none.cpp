// A build without giflib and FFmpeg (Windows): no recording.
#include <cstdio>

#include "hosts/headless/recorders.h"

namespace headless {

std::unique_ptr<Recorder> OpenRecorder(const std::string& path) {
    std::fprintf(stderr,
                 "qv7inv-headless: cannot record %s: this build has no GIF or video encoder "
                 "(the Linux build has)\n",
                 path.c_str());
    return nullptr;
}

}  // namespace headless
