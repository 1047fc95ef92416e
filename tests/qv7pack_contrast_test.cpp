// qv7pack and the readability of the info text: the viewer shows text over background entry v
// in entry 255 - v. True-colour backgrounds get one text colour over a band pushed away from it,
// and the rows outside the band colours of their own; indexed ones keep their palette, and build
// and check say what share of the first screen's character cells reads.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "golden_reports.h"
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

// The share of the first screen's character cells that read, measured as a reader would: a
// text of full lines drawn with `font` as the viewer draws it (line L at row 100 + 16 L, its
// character i in columns 11 + 8 i to 18 + 8 i), and in each cell every glyph pixel (entry
// 255 - v) and every other pixel (entry v) at least 4.5:1 apart.
double LegibleShare(const Indexed& back, const Bytes& font) {
    const std::string words = "Bring your own computer! Compos: demo, 64k, music. Entry 20 EUR; ";
    auto luminance = [&](int entry) {
        const uint8_t* c = &back.pal8[3 * entry];
        const uint8_t black[3] = {0, 0, 0};
        return Contrast(c, black) * 0.05 - 0.05;  // (L + 0.05) / 0.05 solved for L
    };
    int cells = 0, legible = 0;
    for (int line = 0; line < 23; ++line) {
        for (int i = 0; i < 78; ++i) {
            const uint8_t* glyph = &font[16 * uint8_t(words[(line * 7 + i) % words.size()])];
            double glyphLow = 2, glyphHigh = -1, backLow = 2, backHigh = -1;
            for (int r = 0; r < 16; ++r) {
                for (int b = 0; b < 8; ++b) {
                    const int v = back.pixels[(100 + 16 * line + r) * 640 + 11 + 8 * i + 7 - b];
                    if (glyph[r] >> b & 1) {
                        const double l = luminance(255 - v);
                        glyphLow = std::min(glyphLow, l), glyphHigh = std::max(glyphHigh, l);
                    } else {
                        const double l = luminance(v);
                        backLow = std::min(backLow, l), backHigh = std::max(backHigh, l);
                    }
                }
            }
            if (glyphHigh < 0 || backHigh < 0) continue;
            ++cells;
            const double apart = glyphLow > backHigh   ? (glyphLow + 0.05) / (backHigh + 0.05)
                                 : glyphHigh < backLow ? (backLow + 0.05) / (glyphHigh + 0.05)
                                                       : 1;
            legible += apart >= 4.5;
        }
    }
    return double(legible) / cells;
}

// How far rows 0 to 99 and 470 to 479 show from the source, 3 bytes a pixel: the mean
// difference a channel of the colours as the DAC shows them.
double EdgeError(const Bytes& rgb, const Indexed& back) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < 480; ++y) {
        if (y >= 100 && y < 470) continue;
        for (int x = 0; x < 640; ++x) {
            const int i = y * 640 + x;
            for (int c = 0; c < 3; ++c) {
                const int six = back.pal8[3 * back.pixels[i] + c] >> 2;
                sum += std::abs(rgb[3 * i + c] - ((six << 2) | (six >> 4)));
                ++n;
            }
        }
    }
    return sum / n;
}

Indexed Unpacked(const TempDir& dir) {
    EXPECT_EQ(Pack({"unpack", "qv7_inv.dat", "out"}, dir.path()).status, 0);
    return ReadIndexedPng(dir / "out/background.png");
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

// Every letter reads whole, whatever the text colour, and the rows the text never covers keep
// the picture's colours.
TEST(Qv7packContrast, TrueColourBackgroundsGetReadableText) {
    struct Case {
        const char* name;
        Bytes rgb;
        std::vector<std::string> extra;
        const char* how;
        double edgeError;  // what the rows outside the band may be off, levels a channel
    };
    const Case cases[] = {
        // A gradient in three directions at once has more colours in those rows than their 192
        // entries hold within 3 levels.
        {"gradient", Gradient(), {}, "lightened", 3.7},
        {"photograph", PhotoLike(), {}, "darkened", 3.0},
        {"photograph, white text",
         PhotoLike(),
         {"--text-colour", "white"},
         "under white text",
         3.0},
        {"photograph, black text",
         PhotoLike(),
         {"--text-colour", "black"},
         "under black text",
         3.0},
        {"gradient, yellow text",
         Gradient(),
         {"--text-colour", "FFE040"},
         "under FFE341 text",
         3.7},
    };
    const Sources sources = SampleSources();
    for (const Case& c : cases) {
        TempDir dir;
        WriteSources(dir.path(), sources);
        WriteRgbPng(dir / "background.png", 640, 480, c.rgb);
        std::vector<std::string> args = BuildArgs();
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = Pack(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        EXPECT_NE(r.out.find("background: background.png: true colour; the text band (rows 100 "
                             "to 469) in 32 colours"),
                  std::string::npos)
            << c.name << "\n"
            << r.out;
        EXPECT_NE(r.out.find(c.how), std::string::npos) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find("text: 100.0% of the first screen's 1794 character cells read"),
                  std::string::npos)
            << c.name << "\n"
            << r.out;
        const Indexed back = Unpacked(dir);
        EXPECT_GE(LegibleShare(back, sources.font), 0.95) << c.name;
        EXPECT_LE(EdgeError(c.rgb, back), c.edgeError) << c.name;
        for (int i = 100 * 640; i < 470 * 640; ++i) ASSERT_LT(back.pixels[i], 32) << c.name;
        const auto checked = Pack({"check", "qv7_inv.dat"}, dir.path());
        EXPECT_EQ(checked.status, 0) << c.name;
        EXPECT_EQ(checked.out.find("warning"), std::string::npos) << c.name << "\n" << checked.out;
    }
}

// One text colour over the whole band: every partner of a band entry holds it.
TEST(Qv7packContrast, OneTextColour) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    WriteRgbPng(dir / "background.png", 640, 480, PhotoLike());
    std::vector<std::string> args = BuildArgs();
    args.insert(args.end(), {"--text-colour", "FFFFFF"});
    ASSERT_EQ(Pack(args, dir.path()).status, 0);
    const Indexed back = Unpacked(dir);
    for (int e = 224; e < 256; ++e) {
        EXPECT_EQ(Bytes(back.pal8.begin() + 3 * e, back.pal8.begin() + 3 * e + 3),
                  (Bytes{255, 255, 255}))
            << "entry " << e;
    }
    for (uint8_t v : back.pixels) ASSERT_LT(v, 224);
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
    const std::string warned = "qv7pack: warning: background.png: ";
    ASSERT_TRUE(r.err.starts_with(warned + "only 47.8% of the first screen's character cells read"))
        << r.err;
    const std::string fix = r.err.substr(warned.size());  // the advice, with its line end
    EXPECT_NE(r.out.find("text: 47.8% of the first screen's 1794 character cells read (glyph and "
                         "background apart by 4.5:1), with the archive's font and full lines of "
                         "text\n"),
              std::string::npos)
        << r.out;
    const auto checked = Pack({"check", "qv7_inv.dat"}, dir.path());
    EXPECT_EQ(checked.status, 0);
    // check gives the same advice as build.
    EXPECT_NE(checked.out.find("background picture: warning: " + fix), std::string::npos)
        << checked.out;
    golden::ExpectReport("qv7pack_contrast_indexed_background",
                         golden::Case("build", r.err) + golden::Case("check", checked.out));
    EXPECT_TRUE(DecodeBlock(BackgroundBlock(testsupport::ReadFile(dir / "qv7_inv.dat"))).pal8 ==
                pal8);
}

}  // namespace
}  // namespace qv7packtest
