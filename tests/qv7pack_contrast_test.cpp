// qv7pack and the readability of the info text: the viewer shows text over background entry v
// in entry 255 - v. True-colour backgrounds get palettes where that pair contrasts; indexed
// ones keep theirs, and build and check say how much of the text band reads poorly.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::TempDir;

// The WCAG contrast ratio of two palette entries (8-bit, as stored) as the DAC shows them.
double Contrast(const uint8_t* a, const uint8_t* b) {
    auto luminance = [](const uint8_t* c) {
        double l = 0;
        const double weight[3] = {0.2126, 0.7152, 0.0722};
        for (int k = 0; k < 3; ++k) {
            const int six = c[k] >> 2;
            const double v = ((six << 2) | (six >> 4)) / 255.0;
            l += weight[k] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return l;
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast of text over any pixel of rows 100 to 469 of the unpacked background.
double LeastTextContrast(const TempDir& dir) {
    EXPECT_EQ(Pack({"unpack", "qv7_inv.dat", "out"}, dir.path()).status, 0);
    const Indexed back = ReadIndexedPng(dir / "out/background.png");
    double least = 21;
    for (int i = 100 * 640; i < 470 * 640; ++i) {
        const int v = back.pixels[i];
        least = std::min(least, Contrast(&back.pal8[3 * v], &back.pal8[3 * (255 - v)]));
    }
    return least;
}

Bytes Gradient() {
    Bytes rgb(640 * 480 * 3);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = &rgb[(y * 640 + x) * 3];
            p[0] = uint8_t(x * 255 / 639), p[1] = uint8_t(y * 255 / 479);
            p[2] = uint8_t(128 + 127 * std::sin(x / 50.0));
        }
    }
    return rgb;
}

// Smooth shapes of every brightness with a little grain, like a photograph.
Bytes PhotoLike() {
    std::mt19937 random(11);
    Bytes rgb(640 * 480 * 3);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const double v =
                std::sin(x / 37.0) * std::cos(y / 23.0) + 0.5 * std::sin((x + y) / 11.0);
            const int grain = int(random() % 9) - 4;
            const double c[3] = {120 + 90 * v, 100 + 60 * std::sin(y / 40.0), 140 - 80 * v};
            for (int k = 0; k < 3; ++k) {
                rgb[(y * 640 + x) * 3 + k] = uint8_t(std::clamp(int(c[k]) + grain, 0, 255));
            }
        }
    }
    return rgb;
}

TEST(Qv7packContrast, TrueColourBackgroundsGetReadableText) {
    struct Case {
        const char* name;
        Bytes rgb;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"gradient", Gradient(), {}},
        {"photograph", PhotoLike(), {}},
        {"photograph, white text", PhotoLike(), {"--text-colour", "white"}},
        {"gradient, yellow text", Gradient(), {"--text-colour", "FFE040"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteSources(dir.path(), SampleSources());
        WriteRgbPng(dir / "background.png", 640, 480, c.rgb);
        std::vector<std::string> args = BuildArgs();
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = Pack(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_NE(r.out.find("background: background.png: true colour, quantised to 128 colours"),
                  std::string::npos)
            << c.name << "\n"
            << r.out;
        EXPECT_GE(LeastTextContrast(dir), 4.5) << c.name;
        const auto checked = Pack({"check", "qv7_inv.dat"}, dir.path());
        EXPECT_EQ(checked.status, 0) << c.name;
        EXPECT_EQ(checked.out.find("warning"), std::string::npos) << c.name << "\n" << checked.out;
    }
}

// A fixed text colour is the same over every colour of the background.
TEST(Qv7packContrast, OneTextColour) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    WriteRgbPng(dir / "background.png", 640, 480, PhotoLike());
    std::vector<std::string> args = BuildArgs();
    args.insert(args.end(), {"--text-colour", "FFFFFF"});
    ASSERT_EQ(Pack(args, dir.path()).status, 0);
    ASSERT_EQ(Pack({"unpack", "qv7_inv.dat", "out"}, dir.path()).status, 0);
    const Indexed back = ReadIndexedPng(dir / "out/background.png");
    for (int e = 128; e < 256; ++e) {
        EXPECT_EQ(Bytes(back.pal8.begin() + 3 * e, back.pal8.begin() + 3 * e + 3),
                  (Bytes{255, 255, 255}))
            << "entry " << e;
    }
    for (uint8_t v : back.pixels) ASSERT_LT(v, 128);
}

// An indexed background keeps its palette; the share of poorly readable text is told.
TEST(Qv7packContrast, IndexedBackgroundIsKeptAndJudged) {
    TempDir dir;
    Sources s = SampleSources();
    Bytes pal8(768, 0);
    for (int c = 0; c < 3; ++c) pal8[3 * 255 + c] = 255, pal8[3 * 5 + c] = pal8[3 * 250 + c] = 128;
    s.background = {640, 480, Bytes(640 * 480, 0), pal8};
    // Rows 100 to 284, half of the text band, are grey under grey text.
    std::fill(s.background.pixels.begin() + 100 * 640, s.background.pixels.begin() + 285 * 640, 5);
    WriteSources(dir.path(), s);
    const auto r = Pack(BuildArgs(), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string fix =
        "50.0% of the text band's pixels (rows 100 to 469) show text that contrasts less than "
        "3.0:1 with the background: text over entry v shows entry 255 - v. Give each entry v "
        "used there a contrasting entry 255 - v, or give the background as a true-colour picture "
        "and let qv7pack build make its palette";
    EXPECT_EQ(r.err, "qv7pack: warning: background.png: " + fix + "\n");
    EXPECT_NE(r.out.find("text: over rows 100 to 469 of the background, text contrasts 1.0:1 or "
                         "more with what is beneath it; 50.0% of the pixels below 4.5:1, 50.0% "
                         "below 3.0:1\n"),
              std::string::npos)
        << r.out;
    const auto checked = Pack({"check", "qv7_inv.dat"}, dir.path());
    EXPECT_EQ(checked.status, 0);
    EXPECT_NE(checked.out.find("background picture: warning: " + fix + "\n"), std::string::npos)
        << checked.out;
    EXPECT_TRUE(DecodeBlock(BackgroundBlock(testsupport::ReadFile(dir / "qv7_inv.dat"))).pal8 ==
                pal8);
}

}  // namespace
}  // namespace qv7packtest
