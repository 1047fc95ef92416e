// Recordings through giflib and FFmpeg: a GIF, or a video by the name's ending.
#include "hosts/headless/recorders.h"

#include "hosts/headless/gif_recorder.h"
#include "hosts/headless/video_recorder.h"

namespace headless {

std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int threads) {
    std::unique_ptr<Recorder> recorder;
    if (VideoRecorder::Handles(path))
        recorder = std::make_unique<VideoRecorder>(threads);
    else
        recorder = std::make_unique<GifRecorder>();
    if (!recorder->Open(path)) return nullptr;
    return recorder;
}

}  // namespace headless
