// qv7pack build --fit with lettering on real photographs (Debian's lomiri-wallpapers-16.04 and
// -20.04, lettered and measured with Pillow): the lettering reads as it did, glyph for glyph;
// a title whose detail cannot fit is refused with the figures; --lettering keeps a layer exact
// in the archive and on the screen; --fit-report shows both.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "format/data_format.h"
#include "photograph_fixtures.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::TempDir;

const char kDateLine[] = "demoparty · Ostrava · 14.–16. 5. 2027";

// An RGBA PNG, 4 bytes a pixel; empty (with a failure) when it cannot be read.
struct Rgba {
    int width = 0, height = 0;
    Bytes pixels;
};
Rgba ReadRgbaPng(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Rgba out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return out;
    }
    image.format = PNG_FORMAT_RGBA;
    out.width = int(image.width), out.height = int(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        out.pixels.clear();
    }
    return out;
}

// A component as the DAC shows it: 6 bits widened to 8.
int Shown(int c) {
    const int six = c >> 2;
    return six << 2 | six >> 4;
}

std::vector<std::string> BuildWith(std::vector<std::string> more) {
    std::vector<std::string> args = BuildArgs();
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// White lettering with a dark outline, or dark with a light one, of 24 to 40 pixels on two
// busy photographs, through --fit: in the glyphs' boxes the binarised lettering of the result
// agrees with the source's in at least 98 % of pixels, each glyph's fill in at least 93 %, no
// glyph gains or loses a stroke or a hole, and the rest of the title is within 13 levels a
// channel of the photograph.
TEST(Qv7packFit, LetteringKeepsItsStrokes) {
    struct Case {
        const Photograph* photograph;
        const char* size;
        const char* mode;  // light: white on a dark outline; dark: the reverse
        const char* x;
        const char* y;
        const char* text;
    };
    const Case cases[] = {
        {&kGrass, "24", "light", "10", "20", kDateLine},
        {&kGrass, "40", "dark", "20", "380", "14.–16. 5. 2027"},
        {&kGrass, "32", "light", "20", "200", "Ostrava 14.–16. 5. 2027"},
        {&kBark, "32", "light", "10", "200", "Ostrava 14.–16. 5. 2027"},
        {&kBark, "24", "dark", "10", "420", kDateLine},
        {&kBark, "40", "light", "10", "60", "14.–16. 5. 2027"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.photograph->file) + " " + c.size + " " + c.mode;
        if (!HavePhotograph(*c.photograph)) {
            GTEST_SKIP() << c.photograph->package << " is not installed";
        }
        TempDir dir;
        WriteSources(dir.path(), SampleSources());
        Photographs({"scale", c.photograph->path(), "photo.png", "640", "480"}, dir);
        const std::string boxes = Photographs(
            {"letter", "photo.png", "title.png", "layer.png", c.size, c.mode, c.x, c.y, c.text},
            dir);
        testsupport::WriteFile(dir / "boxes.txt", Bytes(boxes.begin(), boxes.end()));
        const auto r = Pack(BuildWith({"--fit"}), dir.path());
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        EXPECT_NE(r.out.find(" pixels of fine detail kept (a contrast of "), std::string::npos)
            << r.out;
        ASSERT_EQ(Pack({"unpack", "qv7_inv.dat", "out"}, dir.path()).status, 0);
        const std::string agreement = Photographs(
            {"agree", "title.png", "out/title.png", c.mode, "layer.png", "boxes.txt"}, dir);
        const double agrees = Number(agreement);
        const double worstGlyph = Number(agreement.substr(agreement.find(' ') + 1));
        const double rest =
            Number(Photographs({"rest", "title.png", "out/title.png", "layer.png"}, dir));
        std::printf(
            "%s: lettering agrees in %.2f%% (the worst glyph's fill in %.2f%%), the "
            "rest %.2f levels a channel off\n",
            name.c_str(), agrees, worstGlyph, rest);
        EXPECT_GE(agrees, 98.0) << name;
        // No glyph loses a part of itself: a dot, a bar (a simplification that merges runs
        // across the lettering leaves the worst glyph of 24 to 32 pixels at 55 to 87 %).
        EXPECT_GE(worstGlyph, 93.0) << name;
        // Lines after the figure name the glyphs whose strokes or holes changed.
        EXPECT_EQ(agreement.substr(agreement.find('\n') + 1), "") << name << "\n" << agreement;
        EXPECT_LE(rest, 13.0) << name;
        EXPECT_GE(rest, 4.0) << name;  // simplified, not stored as it was
    }
}

// A title of fine lines everywhere cannot keep its detail and fit: refused with what the
// detail alone takes and the room, naming --lettering; the old archive and no report are left.
TEST(Qv7packFit, DetailThatCannotFitIsRefusedWithTheFigures) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    Bytes rgb(640 * 480 * 3);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            // Dark hairlines every third column over a light gradient.
            const uint8_t v = x % 3 == 0 ? 10 : uint8_t(180 + (x + y) % 60);
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * 640 + x) * 3 + c] = uint8_t(v + c * (v > 100));
        }
    }
    WriteRgbPng(dir / "title.png", 640, 480, rgb);
    const Bytes old(qv7::kArchiveBytes, 7);
    testsupport::WriteFile(dir / "qv7_inv.dat", old);
    const auto r = Pack(BuildWith({"--fit", "--fit-report", "report.png"}), dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("qv7pack: title.png: the title cannot keep its fine detail and fit "
                         "(--fit): its "),
              std::string::npos)
        << r.err;
    const double detailBytes = NumberBefore(r.err, " bytes of PCX data on their own");
    const double least = NumberBefore(r.err, " bytes; the title block has room for 25766");
    EXPECT_GT(detailBytes, 25766) << r.err;
    EXPECT_GE(least, detailBytes * 0.9) << r.err;
    EXPECT_NE(r.err.find("--lettering"), std::string::npos);
    EXPECT_TRUE(testsupport::ReadFile(dir / "qv7_inv.dat") == old);
    EXPECT_FALSE(fs::exists(dir / "report.png"));
}

// A photograph of detail everywhere (a forest stream) fits only with its less contrasted
// detail let go: build names the regions, as boxes in the picture's coordinates, and the report
// outlines the first of them on both halves.
TEST(Qv7packFit, DetailThatGaveWayIsNamedAndMarked) {
    if (!HavePhotograph(kDetailed)) GTEST_SKIP() << kDetailed.package << " is not installed";
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    Photographs({"scale", kDetailed.path(), "title.png", "640", "480"}, dir);
    const auto r = Pack(BuildWith({"--fit", "--fit-report", "report.png"}), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string says = " levels gave way to flat runs in x ";
    const size_t at = r.err.find(says);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("qv7pack: warning: title.png: to fit, detail of less contrast than ", at),
              0u)
        << r.err;
    int left = -1, right = -1, top = -1, bottom = -1;
    ASSERT_EQ(std::sscanf(r.err.c_str() + at + says.size() - 2, "x %d-%d, y %d-%d", &left, &right,
                          &top, &bottom),
              4)
        << r.err;
    EXPECT_TRUE(0 <= left && left < right && right < 640 && 0 <= top && top < bottom &&
                bottom < 480)
        << r.err;
    EXPECT_NE(r.out.find("wrote report.png: the title as given and as stored, side by side, "
                         "where detail gave way marked in magenta\n"),
              std::string::npos)
        << r.out;
    const Rgba report = ReadRgbaPng(dir / "report.png");
    ASSERT_EQ(report.width, 1280);
    for (int half = 0; half < 2; ++half) {
        for (const auto& [x, y] : {std::pair{left, top}, {right, bottom}, {left, bottom}}) {
            const uint8_t* p = &report.pixels[(size_t(y) * 1280 + x + half * 640) * 4];
            EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 255) << half << " " << x << "," << y;
        }
    }
}

// --lettering with --fit: every opaque pixel of the layer is stored as its colour, in the
// archive's palette and on the headless PC's screen, as the DAC shows it; build says so; the
// report shows the title with the lettering and as stored.
TEST(Qv7packFit, LetteringLayerIsKeptExactly) {
    // Over a busy photograph, and over the demo's own title, flat but full of its own lettering,
    // whose detail with the layer's takes most of the room.
    for (const bool photograph : {true, false}) {
        if (photograph && !HavePhotograph(kGrass)) {
            GTEST_SKIP() << kGrass.package << " is not installed";
        }
        TempDir dir;
        WriteSources(dir.path(), SampleSources());
        if (photograph) {
            Photographs({"scale", kGrass.path(), "title.png", "640", "480"}, dir);
        } else {
            fs::copy_file(fs::path(QV7_DEMO_DIR) / "title.png", dir / "title.png",
                          fs::copy_options::overwrite_existing);
        }
        // The layer alone is taken: the lettered picture Pillow writes is not used.
        Photographs({"letter", "title.png", "lettered.png", "layer.png", "30", "light", "20", "40",
                     kDateLine},
                    dir);
        const auto r =
            Pack(BuildWith({"--fit", "--lettering", "layer.png", "--fit-report", "report.png"}),
                 dir.path());
        ASSERT_EQ(r.status, 0) << photograph << ": " << r.err;
        EXPECT_NE(r.out.find(" opaque pixels in "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" kept exactly\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("wrote report.png: the title as given and as stored, side by side"),
                  std::string::npos);

        const Rgba layer = ReadRgbaPng(dir / "layer.png");
        const Indexed title = DecodeBlock(TitleBlock(testsupport::ReadFile(dir / "qv7_inv.dat")));
        ASSERT_EQ(
            testsupport::RunHeadless(dir, {"--shot", "40:shot.png", "--keys", "60:Esc"}).status, 0);
        const Rgba shot = ReadRgbaPng(dir / "shot.png");
        ASSERT_EQ(shot.width, 640);
        size_t opaque = 0, inArchive = 0, onScreen = 0;
        for (size_t i = 0; i < size_t(640 * 480); ++i) {
            const uint8_t* l = &layer.pixels[4 * i];
            if (l[3] != 255) continue;
            ++opaque;
            const uint8_t* stored = &title.pal8[3 * size_t(title.pixels[i])];
            const uint8_t* seen = &shot.pixels[4 * i];
            bool archiveSame = true, screenSame = true;
            // Within the 6-bit rounding: the nearest the DAC shows is at most 2 levels off.
            for (int c = 0; c < 3; ++c) {
                archiveSame &= std::abs(Shown(stored[c]) - l[c]) <= 2;
                screenSame &= std::abs(seen[c] - l[c]) <= 2;
            }
            inArchive += archiveSame;
            const int x = int(i % 640), y = int(i / 640);
            const bool underAnimation = x >= qv7::kAnimationX && x < qv7::kAnimationX + 320 &&
                                        y >= qv7::kAnimationY && y < qv7::kAnimationY + 200;
            onScreen += screenSame || underAnimation;
        }
        EXPECT_GT(opaque, 2000u);
        EXPECT_EQ(inArchive, opaque);
        EXPECT_EQ(onScreen, opaque);
        const Rgba report = ReadRgbaPng(dir / "report.png");
        EXPECT_EQ(report.width, 1280);
        EXPECT_EQ(report.height, 480);
    }
}

}  // namespace
}  // namespace qv7packtest
