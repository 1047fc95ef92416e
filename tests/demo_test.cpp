// The default demo data: qv7demo-gen's pictures, frames and info text must suit the way the
// program shows them (block sizes, shared palette, white entry 0, inverse-video text).
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "src/image/pcx.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

std::string GeneratorPath() {
    return QV7DEMO_GEN;
}

struct Png {
    bool ok = false;
    int width = 0, height = 0, colourType = -1, bitDepth = 0;
    std::vector<uint8_t> pal8;    // 3 bytes per entry, as stored
    std::vector<uint8_t> pixels;  // one byte per pixel
};

Png ReadPng(const fs::path& path) {
    Png png;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return png;
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    if (setjmp(png_jmpbuf(p))) {
        png_destroy_read_struct(&p, &info, nullptr);
        return Png{};
    }
    png_init_io(p, f.get());
    png_read_info(p, info);
    png.width = int(png_get_image_width(p, info));
    png.height = int(png_get_image_height(p, info));
    png.colourType = png_get_color_type(p, info);
    png.bitDepth = png_get_bit_depth(p, info);
    png_colorp entries = nullptr;
    int count = 0;
    if (png_get_PLTE(p, info, &entries, &count))
        for (int i = 0; i < count; i++)
            png.pal8.insert(png.pal8.end(), {entries[i].red, entries[i].green, entries[i].blue});
    if (png.colourType == PNG_COLOR_TYPE_PALETTE && png.bitDepth == 8) {
        png.pixels.resize(size_t(png.width) * png.height);
        for (int y = 0; y < png.height; y++)
            png_read_row(p, &png.pixels[size_t(y) * png.width], nullptr);
        png.ok = true;
    }
    png_destroy_read_struct(&p, &info, nullptr);
    return png;
}

std::string FrameName(int k) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/frame%02d.png", k);
    return name;
}

double Luma(const std::vector<uint8_t>& pal8, int v) {
    return (0.299 * pal8[v * 3] + 0.587 * pal8[v * 3 + 1] + 0.114 * pal8[v * 3 + 2]) / 255;
}

// Runs the generator once for all tests of the suite.
class DemoData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        result_ = new testsupport::RunResult(
            testsupport::Run({GeneratorPath(), dir_->path().string()}, "/"));
    }
    static void TearDownTestSuite() {
        delete result_;
        delete dir_;
    }
    void SetUp() override {
        ASSERT_EQ(result_->status, 0) << GeneratorPath() << ": " << result_->err;
    }
    static fs::path At(const std::string& name) { return dir_->path() / name; }

    static TempDir* dir_;
    static testsupport::RunResult* result_;
};
TempDir* DemoData::dir_ = nullptr;
testsupport::RunResult* DemoData::result_ = nullptr;

TEST_F(DemoData, PicturesAreIndexedWithFullPalettes) {
    struct Case {
        std::string name;
        int width, height;
    };
    std::vector<Case> cases = {{"title.png", 640, 480}, {"background.png", 640, 480}};
    for (int k = 0; k < 11; k++) cases.push_back({FrameName(k), 320, 200});
    for (const Case& c : cases) {
        Png png = ReadPng(At(c.name));
        ASSERT_TRUE(png.ok) << c.name << " is not an 8-bit indexed PNG";
        EXPECT_EQ(png.width, c.width) << c.name;
        EXPECT_EQ(png.height, c.height) << c.name;
        EXPECT_EQ(png.pal8.size(), 768u) << c.name;
    }
}

// Colour 0 shows white over the title and the frames, so neither should use it.
TEST_F(DemoData, FramesShareTheTitlePaletteAndAvoidEntryZero) {
    Png title = ReadPng(At("title.png"));
    ASSERT_TRUE(title.ok);
    EXPECT_EQ(std::count(title.pixels.begin(), title.pixels.end(), 0), 0);
    for (int k = 0; k < 11; k++) {
        Png frame = ReadPng(At(FrameName(k)));
        ASSERT_TRUE(frame.ok) << k;
        EXPECT_EQ(frame.pal8, title.pal8) << "frame " << k;
        EXPECT_EQ(std::count(frame.pixels.begin(), frame.pixels.end(), 0), 0) << "frame " << k;
    }
}

// Both pictures fit the archive's fixed PCX blocks and come back unchanged through the
// program's decoder. The palettes survive the cut to six bits.
TEST_F(DemoData, PicturesFitTheirPcxBlocks) {
    struct Case {
        const char* name;
        uint32_t block;
    };
    for (const Case& c : {Case{"title.png", qv7::kTitleBlockBytes},
                          Case{"background.png", qv7::kBackgroundBlockBytes}}) {
        Png png = ReadPng(At(c.name));
        ASSERT_TRUE(png.ok) << c.name;
        std::vector<uint8_t> file;
        ASSERT_NO_THROW(file = testsupport::EncodePcx(png.pixels, png.pal8, c.block)) << c.name;
        ASSERT_EQ(file.size(), c.block);
        std::vector<uint8_t> picture(640 * 480), pal(768);
        qv7::DecodePcx(file.data(), int32_t(file.size()), picture.data(), pal.data());
        EXPECT_EQ(picture, png.pixels) << c.name;
        for (int i = 0; i < 768; i++) {
            uint8_t v6 = pal[i];
            ASSERT_EQ(png.pal8[i], uint8_t((v6 << 2) | (v6 >> 4))) << c.name << " component " << i;
        }
    }
}

// Over rows 100..469 text shows entry 255 - v on pixel v: every entry the background uses
// there must contrast with its partner.
TEST_F(DemoData, InvertedTextContrastsWithTheBackground) {
    Png back = ReadPng(At("background.png"));
    ASSERT_TRUE(back.ok);
    std::set<int> used(back.pixels.begin() + 100 * 640, back.pixels.begin() + 470 * 640);
    double worst = 1;
    for (int v : used)
        worst = std::min(worst, std::fabs(Luma(back.pal8, v) - Luma(back.pal8, 255 - v)));
    EXPECT_GE(worst, 0.5) << used.size() << " entries used under the text";
    // Text reads best as light on dark: the background there is the dark one.
    for (int v : used) EXPECT_LT(Luma(back.pal8, v), Luma(back.pal8, 255 - v)) << v;
}

// The loop 0..9 runs on from frame 9 to frame 0 as smoothly as between any two other frames:
// every step changes about as many pixels (a motion of period 11 makes 9 to 0 a quarter bigger).
TEST_F(DemoData, AnimationLoopsWithoutAJump) {
    std::vector<std::vector<uint8_t>> frames;
    for (int k = 0; k < 10; k++) frames.push_back(ReadPng(At(FrameName(k))).pixels);
    auto changed = [&](int a, int b) {
        size_t n = 0;
        for (size_t i = 0; i < frames[a].size(); i++) n += frames[a][i] != frames[b][i];
        return double(n);
    };
    std::vector<double> steps;
    for (int k = 0; k < 10; k++) steps.push_back(changed(k, (k + 1) % 10));
    double least = *std::min_element(steps.begin(), steps.end());
    double most = *std::max_element(steps.begin(), steps.end());
    EXPECT_GT(least, 1000) << "a step that barely moves";
    EXPECT_LT(most, 1.15 * least) << "steps of uneven size; 9 to 0: " << steps[9];
}

TEST_F(DemoData, InfoTextSuitsTheViewer) {
    std::vector<uint8_t> text = ReadFile(At("qv7_inf.dat"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    int lines = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); i++) {
        uint8_t b = text[i];
        EXPECT_NE(b, 0) << "at " << i;
        EXPECT_NE(b, '\t') << "at " << i;
        if (b == '\r') {
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
        }
        if (b != '\n') continue;
        ASSERT_TRUE(i > start && text[i - 1] == '\r') << "bare LF at " << i;
        EXPECT_LE(i - 1 - start, 78u) << "line " << lines + 1;
        lines++;
        start = i + 1;
    }
    EXPECT_GE(lines, 40);
}

// The same data, byte for byte, on every run.
TEST_F(DemoData, OutputIsReproducible) {
    TempDir again;
    ASSERT_EQ(testsupport::Run({GeneratorPath(), again.path().string()}, "/").status, 0);
    for (std::string name : {"title.png", "background.png", "qv7_inf.dat", "frames/frame05.png"})
        EXPECT_EQ(ReadFile(again / name), ReadFile(At(name))) << name;
}

// A wrong command line shows the usage (status 2); a font or folder it cannot use is told as
// qv7pack tells a failure (status 1). Nothing is written either way.
TEST(DemoGenerator, RefusesBadInvocations) {
    TempDir dir;
    const std::string missing = (dir / "missing.psf").string();
    const std::string usage = "usage: qv7demo-gen [--font FONT.psf[.gz]] OUTDIR\n";
    testsupport::WriteFile(dir / "file", std::string("not a folder"));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{}, 2, usage},
        {{"--font"}, 2, usage},
        {{(dir / "out").string(), "extra"}, 2, usage},
        {{"--font", missing, (dir / "out").string()},
         1,
         "qv7demo-gen: " + missing + ": cannot open: No such file or directory\n"},
        {{(dir / "file" / "out").string()},
         1,
         "qv7demo-gen: cannot create " + (dir / "file" / "out" / "frames").string() +
             ": Not a directory\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {GeneratorPath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        testsupport::RunResult r = testsupport::Run(argv, dir.path());
        EXPECT_EQ(r.status, c.status) << c.args.size() << " arguments";
        EXPECT_EQ(r.err, c.err) << c.args.size() << " arguments";
        EXPECT_EQ(r.out, "") << c.args.size() << " arguments";
        EXPECT_FALSE(fs::exists(dir / "out"));
    }
}

// Packed by qv7pack, the frames land in the archive index for index.
TEST_F(DemoData, PacksIntoAnArchiveWithFramesUnchanged) {
    fs::path archive = At("qv7_inv.dat");
    testsupport::RunResult r =
        testsupport::Run({QV7PACK, "build", "-o", archive.string(), "--font", QV7_DEMO_FONT,
                          "--title", At("title.png").string(), "--background",
                          At("background.png").string(), "--frames", At("frames").string()},
                         dir_->path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint8_t> bytes = ReadFile(archive);
    ASSERT_EQ(bytes.size(), qv7::kArchiveBytes);
    for (int k = 0; k < 11; k++) {
        Png frame = ReadPng(At(FrameName(k)));
        auto at = bytes.begin() + qv7::kFramesOffset + k * qv7::kFrameBlockBytes;
        EXPECT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), at)) << "frame " << k;
    }
}

}  // namespace
