// The headless host's own behaviour: stopping runs, screenshots and recordings.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "support.h"

using testsupport::RunResult;
using testsupport::TempDir;

namespace {

void WriteData(const TempDir& dir) {
    testsupport::WriteFile(dir / "qv7_inv.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Line " + std::to_string(i) + "\r\n";
    testsupport::WriteFile(dir / "qv7_inf.dat", text);
}

// The RGB bytes of a dump seen through its DAC, as the screen shows them.
std::vector<uint8_t> DumpToRgb(const std::vector<uint8_t>& dump) {
    std::vector<uint8_t> rgb;
    for (uint32_t i = 0; i < 640 * 480; ++i) {
        for (int c = 0; c < 3; ++c) {
            const uint8_t v = dump[640 * 480 + 3 * dump[i] + c];
            rgb.push_back(uint8_t(v << 2 | v >> 4));
        }
    }
    return rgb;
}

std::vector<uint8_t> ReadPngRgb(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << file;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(image.width, 640u);
    EXPECT_EQ(image.height, 480u);
    return rgb;
}

}  // namespace

TEST(Headless, RunStillGoingAtTheRetraceLimitIsStopped) {
    TempDir dir;
    WriteData(dir);
    const RunResult r =
        testsupport::RunHeadless(dir, {"--max-retraces", "50", "--dump", "50:at50.dump"});
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qv7inv-headless: run stopped at retrace 50: the retrace limit was reached\n");
    EXPECT_EQ(testsupport::ReadFile(dir / "at50.dump").size(), 640u * 480 + 768);
}

TEST(Headless, ShotsAreTheDumpsThroughTheDac) {
    TempDir dir;
    WriteData(dir);
    const RunResult r = testsupport::RunHeadless(
        dir,
        {"--keys", "60:Space,100:Esc", "--dump", "40:a.dump", "--shot", "40:a.png", "--dump",
         "80:b.dump", "--shot", "80:b.png", "--last-dump", "last.dump", "--last-shot", "last.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadPngRgb(dir / "a.png"), DumpToRgb(testsupport::ReadFile(dir / "a.dump")));
    EXPECT_EQ(ReadPngRgb(dir / "b.png"), DumpToRgb(testsupport::ReadFile(dir / "b.dump")));
    EXPECT_EQ(ReadPngRgb(dir / "last.png"), DumpToRgb(testsupport::ReadFile(dir / "last.dump")));
    EXPECT_NE(testsupport::ReadFile(dir / "a.dump"), testsupport::ReadFile(dir / "b.dump"));
}

// The recording, read back by an independent reader, holds the screen as the dumps show it,
// one image per change, with delays that add up to the run's length.
TEST(Headless, RecordingHoldsEveryChangeWithItsDelay) {
    TempDir dir;
    WriteData(dir);
    std::vector<std::string> args = {"--keys", "45:Space,90:Esc", "--record", "run.gif"};
    for (int n : {10, 40, 44, 70}) {
        args.push_back("--dump");
        args.push_back(std::to_string(n) + ":" + std::to_string(n) + ".dump");
    }
    const RunResult r = testsupport::RunHeadless(dir, args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> reader = {"/usr/bin/python3",
                                       (testsupport::SourceDir() / "tests/gif_frames.py").string(),
                                       (dir / "run.gif").string()};
    for (int n : {10, 40, 44, 70}) reader.push_back((dir / (std::to_string(n) + ".dump")).string());
    const RunResult read = testsupport::Run(reader, dir.path());
    ASSERT_EQ(read.status, 0) << read.err;
    std::istringstream lines(read.out);
    int width = 0, height = 0, loop = -1;
    lines >> width >> height >> loop;
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(loop, 0) << "loops for ever";
    std::vector<std::string> frameHashes, dumpHashes;
    int total = 0;
    for (std::string kind; lines >> kind;) {
        int duration = 0;
        std::string hash;
        lines >> duration >> hash;
        (kind == "frame" ? frameHashes : dumpHashes).push_back(hash);
        total += duration;
    }
    ASSERT_GT(frameHashes.size(), 10u);
    // The run shows 91 retraces (0 to 90) of 16.68 ms before text mode returns.
    EXPECT_NEAR(total, 91 * 16.683, 20);
    // Every dumped screen is one of the recorded images.
    ASSERT_EQ(dumpHashes.size(), 4u);
    for (const std::string& hash : dumpHashes) {
        EXPECT_NE(std::find(frameHashes.begin(), frameHashes.end(), hash), frameHashes.end())
            << "a dumped screen is not in the recording";
    }
}

namespace {

// One stream's fields as ffprobe reads them: codec, size, frame rate and decoded frame count.
std::string Probe(const std::filesystem::path& video, const TempDir& dir) {
    const RunResult r = testsupport::Run(
        {"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
         "-show_entries", "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_read_frames",
         "-of", "default=noprint_wrappers=1", video.string()},
        dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Frame `n` of the video decoded to RGB.
std::vector<uint8_t> DecodeFrame(const std::filesystem::path& video, int n, const TempDir& dir) {
    const RunResult r =
        testsupport::Run({"/usr/bin/ffmpeg", "-v", "error", "-i", video.string(), "-vf",
                          "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1", "-f",
                          "rawvideo", "-pix_fmt", "rgb24", "-"},
                         dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return std::vector<uint8_t>(r.out.begin(), r.out.end());
}

// The mean absolute difference of a decoded 1280x960 frame from a 640x480 screenshot, each
// screen pixel standing for 2x2 video pixels.
double MeanError(const std::vector<uint8_t>& frame, const std::vector<uint8_t>& shot) {
    if (frame.size() != 1280u * 960 * 3) return 255;
    double sum = 0;
    for (int y = 0; y < 960; ++y) {
        for (int x = 0; x < 1280; ++x) {
            for (int c = 0; c < 3; ++c) {
                sum +=
                    std::abs(frame[(y * 1280 + x) * 3 + c] - shot[((y / 2) * 640 + x / 2) * 3 + c]);
            }
        }
    }
    return sum / frame.size();
}

mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

// The videos hold one frame per retrace at the retrace rate, read back by FFmpeg's own tools,
// and a frame shows the screen of its retrace (within the codec's small error); every
// recording gets the mode of a new file, whatever threads its encoder has.
TEST(Headless, VideoRecordingsHoldEveryRetrace) {
    TempDir dir;
    WriteData(dir);
    const RunResult r =
        testsupport::RunHeadless(dir, {"--keys", "45:Space,90:Esc", "--record-threads", "3",
                                       "--record", "run.mp4", "--record", "run.webm", "--record",
                                       "run.gif", "--shot", "30:s30.png", "--shot", "80:s80.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    struct Case {
        const char* file;
        const char* codec;
        double rateError;  // WebM keeps time in milliseconds: its rate reads back rounded
    };
    const Case cases[] = {{"run.mp4", "h264", 0}, {"run.webm", "vp9", 0.001}};
    const std::vector<uint8_t> s30 = ReadPngRgb(dir / "s30.png"), s80 = ReadPngRgb(dir / "s80.png");
    ASSERT_NE(s30, s80);
    for (const Case& c : cases) {
        std::istringstream fields(Probe(dir / c.file, dir));
        std::string codec, rate, frames, size;
        for (std::string line; std::getline(fields, line);) {
            const std::string name = line.substr(0, line.find('=')),
                              value = line.substr(name.size() + 1);
            if (name == "codec_name") codec = value;
            if (name == "r_frame_rate") rate = value;
            if (name == "nb_read_frames") frames = value;
            if (name == "width" || name == "height" || name == "pix_fmt") size += value + " ";
        }
        EXPECT_EQ(codec, c.codec) << c.file;
        EXPECT_EQ(size, "1280 960 yuv420p ") << c.file;
        // The run shows 91 retraces (0 to 90) before text mode returns.
        EXPECT_EQ(frames, "91") << c.file;
        const size_t slash = rate.find('/');
        ASSERT_NE(slash, std::string::npos) << c.file << ": " << rate;
        const double fps = std::stod(rate.substr(0, slash)) / std::stod(rate.substr(slash + 1));
        if (c.rateError == 0) {
            EXPECT_EQ(rate, "60000/1001") << c.file;
        }
        EXPECT_NEAR(fps, 60000.0 / 1001, c.rateError + 1e-9) << c.file << ": " << rate;
        const std::vector<uint8_t> f30 = DecodeFrame(dir / c.file, 30, dir);
        const std::vector<uint8_t> f80 = DecodeFrame(dir / c.file, 80, dir);
        EXPECT_LT(MeanError(f30, s30), 4.0) << c.file;
        EXPECT_LT(MeanError(f80, s80), 4.0) << c.file;
        EXPECT_GT(MeanError(f30, s80), 8.0) << c.file << ": frame 30 is not the screen of 80";
    }
    for (const char* file : {"run.mp4", "run.webm", "run.gif", "s30.png"}) {
        struct stat st;
        ASSERT_EQ(stat((dir / file).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, NewFileMode()) << file;
    }
}
