// A video of the run through FFmpeg's libraries: H.264 in MP4 or VP9 in WebM, as the file's
// name ends. A build without those libraries has video_recorder_off.cpp, whose Open says what
// a video needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/headless/picture_files.h"
#include "shared/files/whole_file.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace headless {

// Encoder threads unless asked otherwise: x264 needs two to keep up with the run; libvpx keeps up
// on one, and each more costs some 6 MB of its own.
constexpr int kMp4Threads = 2, kWebmThreads = 1;

// Exactly one video frame per retrace, at the retrace rate of 60000/1001 frames a second,
// frame k showing the screen at retrace k. The picture is scaled 2x by repeating pixels
// (1280x960), so that the 4:2:0 chroma of the video has one sample per screen pixel.
class VideoRecorder : public Recorder {
  public:
    // `threads` for the encoder, or 0 for as many as the format takes by default.
    explicit VideoRecorder(int threads) : threads_(threads) {}
    ~VideoRecorder() override;
    // True when `path` ends in .mp4 or .webm.
    static bool Handles(const std::string& path) {
        return path.ends_with(".mp4") || path.ends_with(".webm");
    }
    bool Open(const std::string& path) override;
    void Frame(uint64_t retrace, const pc::VisiblePicture& picture) override;
    bool Close(uint64_t retrace) override;
    bool IsOpen() const override { return format_ != nullptr; }

  private:
    bool Encode(const AVFrame* frame);  // null drains the encoder
    bool Fail(const std::string& what);
    int Release();

    int threads_;
    std::string path_;
    files::WholeFile file_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVStream* stream_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    int64_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace headless
