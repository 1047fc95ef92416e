// A build without giflib and FFmpeg (Windows): no recording.
#include "hosts/headless/recorders.h"

namespace headless {

std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int) {
    Complain(path, "this build has no GIF or video encoder (the Linux build has)");
    return nullptr;
}

}  // namespace headless
