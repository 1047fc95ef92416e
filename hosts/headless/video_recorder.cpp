// The video recording: the screen through the DAC, each pixel as 2x2 video pixels, into
// BT.709 limited-range YUV 4:2:0 (so every chroma sample is one screen pixel's colour), and
// encoded with libx264 or libvpx-vp9.
#include "hosts/headless/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <cmath>
#include <cstdio>

#include "shared/dac/dac.h"

namespace headless {

namespace {

constexpr int kScale = 2;
constexpr int kWidth = pc::kVisibleWidth * kScale;
constexpr int kHeight = pc::kVisibleHeight * kScale;
constexpr AVRational kFrameDuration = {1001, 60000};  // one retrace
constexpr int kKeyFrameEvery = 300;                   // about five seconds

std::string ErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// A DAC entry (6-bit components) as limited-range BT.709 Y, Cb and Cr.
void ToYuv(const uint8_t* dac, uint8_t yuv[3]) {
    double rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = dac::WidenDac(dac[c]) / 255.0;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double cb = (rgb[2] - y) / 1.8556, cr = (rgb[0] - y) / 1.5748;
    yuv[0] = uint8_t(std::lround(16 + 219 * y));
    yuv[1] = uint8_t(std::lround(128 + 224 * cb));
    yuv[2] = uint8_t(std::lround(128 + 224 * cr));
}

}  // namespace

VideoRecorder::~VideoRecorder() {
    Release();
}

// Tells the first failure; the file being made goes at once.
bool VideoRecorder::Fail(const std::string& what) {
    if (!failed_) Complain(path_, what);
    failed_ = true;
    file_.Discard();
    return false;
}

// Frees FFmpeg's side; what closing the file said, as FFmpeg's error code.
int VideoRecorder::Release() {
    int closed = 0;
    if (format_ != nullptr && format_->pb != nullptr) closed = avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    return closed;
}

bool VideoRecorder::Open(const std::string& path) {
    path_ = path;
    av_log_set_level(AV_LOG_ERROR);  // the encoders' statistics are not the run's output
    const bool mp4 = path.ends_with(".mp4");
    const char* encoderName = mp4 ? "libx264" : "libvpx-vp9";
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (encoder == nullptr) return Fail(std::string("FFmpeg has no encoder ") + encoderName);
    // The video is made beside its name (MP4's index is moved to the front by reading that
    // file again) and renamed into place once complete.
    std::string reason;
    if (!file_.Begin(path, files::WholeFile::Target::kFile, reason)) return Fail(reason);
    const char* writing = file_.Writing().c_str();
    int error = avformat_alloc_output_context2(&format_, nullptr, mp4 ? "mp4" : "webm", writing);
    if (error < 0) return Fail(ErrorText(error));
    stream_ = avformat_new_stream(format_, nullptr);
    codec_ = avcodec_alloc_context3(encoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!stream_ || !codec_ || !frame_ || !packet_) {
        Release();
        return Fail("out of memory");
    }
    codec_->width = kWidth;
    codec_->height = kHeight;
    codec_->pix_fmt = AV_PIX_FMT_YUV420P;
    codec_->time_base = kFrameDuration;
    codec_->framerate = av_inv_q(kFrameDuration);
    codec_->gop_size = kKeyFrameEvery;
    codec_->color_range = AVCOL_RANGE_MPEG;
    codec_->colorspace = AVCOL_SPC_BT709;
    codec_->color_primaries = AVCOL_PRI_BT709;
    codec_->color_trc = AVCOL_TRC_BT709;
    codec_->thread_count = threads_ > 0 ? threads_ : mp4 ? kMp4Threads : kWebmThreads;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Quality that keeps one-pixel text sharp, at speeds above the retrace rate, in the memory of
    // a PC: x264's animation tuning for flat areas and hard edges, looking 5 frames ahead and
    // holding none besides (each holds some 7 MB); VP9 in libvpx's real-time mode, as its other
    // modes encode slower than the run plays, with no frames held back.
    AVDictionary* options = nullptr;
    if (mp4) {
        av_dict_set(&options, "preset", "medium", 0);
        av_dict_set(&options, "tune", "animation", 0);
        av_dict_set(&options, "crf", "22", 0);
        av_dict_set(&options, "x264-params", "rc-lookahead=5:sync-lookahead=0", 0);
    } else {
        av_dict_set(&options, "deadline", "realtime", 0);
        av_dict_set(&options, "cpu-used", "7", 0);
        av_dict_set(&options, "row-mt", "1", 0);
        av_dict_set(&options, "tile-columns", "2", 0);
        av_dict_set(&options, "crf", "39", 0);
        av_dict_set(&options, "b", "0", 0);
        av_dict_set(&options, "lag-in-frames", "0", 0);
    }
    error = avcodec_open2(codec_, encoder, &options);
    av_dict_free(&options);
    if (error < 0) {
        Release();
        return Fail(std::string(encoderName) + ": " + ErrorText(error));
    }
    error = avcodec_parameters_from_context(stream_->codecpar, codec_);
    stream_->time_base = kFrameDuration;
    stream_->avg_frame_rate = stream_->r_frame_rate = codec_->framerate;
    if (error >= 0) error = avio_open(&format_->pb, writing, AVIO_FLAG_WRITE);
    AVDictionary* muxing = nullptr;
    if (mp4) {
        av_dict_set(&muxing, "movflags", "+faststart", 0);  // playable while it loads
    } else {
        // WebM's muxer holds a cluster in memory until it is complete: a second of video, not
        // the five it takes by default.
        av_dict_set(&muxing, "cluster_time_limit", "1000", 0);
        av_dict_set(&muxing, "cluster_size_limit", "262144", 0);
    }
    if (error >= 0) error = avformat_write_header(format_, &muxing);
    av_dict_free(&muxing);
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = kWidth;
    frame_->height = kHeight;
    if (error >= 0) error = av_frame_get_buffer(frame_, 0);
    if (error < 0) {
        Release();
        return Fail(ErrorText(error));
    }
    return true;
}

bool VideoRecorder::Encode(const AVFrame* frame) {
    int error = avcodec_send_frame(codec_, frame);
    while (error >= 0) {
        error = avcodec_receive_packet(codec_, packet_);
        if (error == AVERROR(EAGAIN) || error == AVERROR_EOF) return true;
        if (error < 0) break;
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        error = av_interleaved_write_frame(format_, packet_);
    }
    return Fail(ErrorText(error));
}

void VideoRecorder::Frame(uint64_t retrace, const pc::VisiblePicture& picture) {
    if (!IsOpen() || failed_ || int64_t(retrace) < frames_) return;
    // Retraces the host did not report show the picture before them.
    while (frames_ > 0 && frames_ < int64_t(retrace) && !failed_) {
        frame_->pts = frames_++;
        Encode(frame_);
    }
    if (failed_ || av_frame_make_writable(frame_) < 0) {
        Fail("out of memory");
        return;
    }
    uint8_t yuv[256][3];
    for (int i = 0; i < 256; ++i) ToYuv(picture.dac + 3 * i, yuv[i]);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels + y * picture.width;
        uint8_t* luma0 = frame_->data[0] + size_t(2 * y) * frame_->linesize[0];
        uint8_t* luma1 = luma0 + frame_->linesize[0];
        uint8_t* cb = frame_->data[1] + size_t(y) * frame_->linesize[1];
        uint8_t* cr = frame_->data[2] + size_t(y) * frame_->linesize[2];
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* c = yuv[row[x]];
            luma0[2 * x] = luma0[2 * x + 1] = luma1[2 * x] = luma1[2 * x + 1] = c[0];
            cb[x] = c[1];
            cr[x] = c[2];
        }
    }
    frame_->pts = int64_t(retrace);
    frames_ = int64_t(retrace) + 1;
    Encode(frame_);
}

// The rest of the frames, the index, and the file into place; after a failure, no file.
bool VideoRecorder::Close(uint64_t retrace) {
    if (!IsOpen()) return !failed_;
    while (!failed_ && frames_ > 0 && frames_ < int64_t(retrace)) {
        frame_->pts = frames_++;
        Encode(frame_);
    }
    if (!failed_) Encode(nullptr);
    if (!failed_) {
        const int error = av_write_trailer(format_);
        if (error < 0) Fail(ErrorText(error));
    }
    const int closed = Release();
    if (closed < 0) Fail(ErrorText(closed));
    std::string reason;
    if (failed_) return false;
    return file_.Commit(reason) || Fail(reason);
}

}  // namespace headless
