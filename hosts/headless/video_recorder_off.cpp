// The headless host built without FFmpeg's libraries: it records GIFs, and --record FILE.mp4
// or FILE.webm says what a video needs.
#include "hosts/headless/video_recorder.h"

namespace headless {

VideoRecorder::~VideoRecorder() = default;

bool VideoRecorder::Open(const std::string& path) {
    return Complain(path,
                    "this build records no video; it needs FFmpeg's libavformat, libavcodec and "
                    "libavutil when it is built (Debian: libavformat-dev libavcodec-dev "
                    "libavutil-dev)");
}

void VideoRecorder::Frame(uint64_t, const pc::VisiblePicture&) {}

bool VideoRecorder::Close(uint64_t) {
    return true;
}

}  // namespace headless
