// The headless host's own behaviour: stopping runs, screenshots and recordings.
#include <gtest/gtest.h>
#include <png.h>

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
    const RunResult r = testsupport::RunHeadless(dir, {"--max-retraces", "50", "--dump", "50:at50.dump"});
    EXPECT_EQ(r.status, 124);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qv7inv-headless: run stopped at retrace 50: the retrace limit was reached\n");
    EXPECT_EQ(testsupport::ReadFile(dir / "at50.dump").size(), 640u * 480 + 768);
}

TEST(Headless, ShotsAreTheDumpsThroughTheDac) {
    TempDir dir;
    WriteData(dir);
    const RunResult r = testsupport::RunHeadless(dir, {"--keys", "60:Space,100:Esc", "--dump", "40:a.dump",
                                       "--shot", "40:a.png", "--dump", "80:b.dump", "--shot",
                                       "80:b.png", "--last-dump", "last.dump", "--last-shot",
                                       "last.png"});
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
