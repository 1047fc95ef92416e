// qv7pack with real photographs (Debian's lomiri-wallpapers-16.04, read and measured with
// Pillow): a detailed photograph as background reads whole and keeps its header, a busy
// photograph as title fits when asked, and pictures of other sizes are brought to theirs.
#include <gtest/gtest.h>

#include <string>

#include "golden_reports.h"
#include "photograph_fixtures.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::TempDir;

// A detailed photograph as background: with the default text colour and with white, every
// character cell of the first screen reads, and the rows the text never covers stay within 3
// levels a channel of the photograph.
TEST(Qv7packPhotograph, DetailedBackgroundReadsAndKeepsItsHeader) {
    if (!HavePhotograph(kDetailed)) GTEST_SKIP() << kDetailed.package << " is not installed";
    for (const char* colour : {"auto", "white"}) {
        TempDir dir;
        WriteSources(dir.path(), SampleSources());
        Photographs({"scale", kDetailed.path(), "background.png", "640", "480"}, dir);
        std::vector<std::string> args = BuildArgs();
        args.insert(args.end(), {"--text-colour", colour});
        const auto built = Pack(args, dir.path());
        ASSERT_EQ(built.status, 0) << colour << ": " << built.err;
        const auto checked = Pack({"check", "qv7_inv.dat"}, dir.path());
        ASSERT_EQ(checked.status, 0) << checked.out;
        const double share = NumberBefore(checked.out, "% of the first screen's");
        ASSERT_EQ(Pack({"unpack", "qv7_inv.dat", "out"}, dir.path()).status, 0);
        const double header =
            Number(Photographs({"error", "background.png", "out/background.png", "0", "100"}, dir));
        const double footer = Number(
            Photographs({"error", "background.png", "out/background.png", "470", "480"}, dir));
        const double edges = (100 * header + 10 * footer) / 110;
        std::printf("%s text: %.1f%% of the cells read, rows 0-99 and 470-479 %.2f levels off\n",
                    colour, share, edges);
        EXPECT_GE(share, 95.0) << colour << "\n" << checked.out;
        EXPECT_LE(edges, 3.0) << colour;
        EXPECT_NE(built.out.find(" levels a channel from the picture"), std::string::npos);
    }
}

// A busy photograph of grass as the title: refused with the numbers by default; with --fit it
// fits, closer to the photograph than a careful hand simplification (a blur, six colours, a mode
// filter), and build says what it did and how far it is.
TEST(Qv7packPhotograph, BusyTitleFitsWhenAsked) {
    if (!HavePhotograph(kGrass)) GTEST_SKIP() << kGrass.package << " is not installed";
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    Photographs({"scale", kGrass.path(), "title.png", "800", "600"}, dir);
    Photographs({"scale", "title.png", "reference.png", "640", "480"}, dir);
    Photographs({"hand", "reference.png", "hand.png"}, dir);
    const double hand = Number(Photographs({"error", "reference.png", "hand.png"}, dir));

    const auto refused = Pack(BuildArgs(), dir.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("qv7pack: title.png: the picture does not fit, even without "
                               "dithering: its PCX data takes "),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(" bytes at the least, the title block has room for 25766"),
              std::string::npos);

    std::vector<std::string> args = BuildArgs();
    args.push_back("--fit");
    const auto r = Pack(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.starts_with("qv7pack: title.png: 800x600 pixels scaled to 640x480")) << r.err;
    golden::ExpectReport("qv7pack_photograph_scaled", r.err);
    EXPECT_NE(r.out.find("title: title.png: simplified to fit (--fit): "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" pixels on average along the rows, no dithering; "), std::string::npos);
    ASSERT_EQ(Pack({"unpack", "qv7_inv.dat", "out"}, dir.path()).status, 0);
    const double fitted = Number(Photographs({"error", "reference.png", "out/title.png"}, dir));
    std::printf("title: --fit %.2f levels a channel off, the hand simplification %.2f\n", fitted,
                hand);
    EXPECT_LE(fitted, hand);
    EXPECT_LE(fitted, 15.0);
    // What build says of its distance is what it is (against its own scaling of the photograph).
    EXPECT_NEAR(NumberBefore(r.out, " levels a channel from the picture"), fitted, 1.5) << r.out;
    EXPECT_EQ(Pack({"check", "qv7_inv.dat"}, dir.path()).status, 0);
}

// Pictures of other sizes are scaled to cover their size, keeping their proportions, and the
// middle taken, with a note; --crop takes the middle unscaled.
TEST(Qv7packPhotograph, OtherSizesAreBroughtToTheirs) {
    const Sources s = SampleSources();
    {
        TempDir dir;
        WriteSources(dir.path(), s);
        // Frames of twice the size, indexed: scaled by nearest pixel, so they stay exact.
        for (int k = 0; k < 11; ++k) {
            Indexed big{640, 400, Bytes(640 * 400), s.frames[k].pal8};
            for (int y = 0; y < 400; ++y) {
                for (int x = 0; x < 640; ++x) {
                    big.pixels[y * 640 + x] = s.frames[k].pixels[(y / 2) * 320 + x / 2];
                }
            }
            char name[32];
            std::snprintf(name, sizeof name, "frames/frame%02d.png", k);
            WriteIndexedPng(dir / name, big);
        }
        // A background wider than 4:3, true colour.
        Bytes wide(1000 * 480 * 3);
        for (size_t i = 0; i < wide.size(); ++i) wide[i] = uint8_t(i * 7 / 3000);
        WriteRgbPng(dir / "background.png", 1000, 480, wide);
        const auto r = Pack(BuildArgs(), dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("qv7pack: frames/frame04.png: 640x400 pixels scaled to 320x200 "
                             "(nearest pixel, its palette kept) (it must be 320x200)\n"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("qv7pack: background.png: 1000x480 pixels scaled to 1000x480, its "
                             "middle 640x480 taken (it must be 640x480)\n"),
                  std::string::npos)
            << r.err;
        const Bytes archive = testsupport::ReadFile(dir / "qv7_inv.dat");
        for (int k = 0; k < 11; ++k) EXPECT_EQ(FrameBlock(archive, k), s.frames[k].pixels) << k;
    }
    {
        TempDir dir;
        WriteSources(dir.path(), s);
        // A title with a border of 20 pixels around the picture: --crop cuts it off exactly.
        Indexed framed{680, 520, Bytes(680 * 520, 1), s.title.pal8};
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                framed.pixels[(y + 20) * 680 + x + 20] = s.title.pixels[y * 640 + x];
            }
        }
        WriteIndexedPng(dir / "title.png", framed);
        std::vector<std::string> args = BuildArgs();
        args.push_back("--crop");
        const auto r = Pack(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(
            r.err.starts_with("qv7pack: title.png: 680x520 pixels, its middle 640x480 "
                              "taken (--crop)"))
            << r.err;
        golden::ExpectReport("qv7pack_photograph_cropped", r.err);
        EXPECT_EQ(DecodeBlock(TitleBlock(testsupport::ReadFile(dir / "qv7_inv.dat"))).pixels,
                  s.title.pixels);
    }
}

}  // namespace
}  // namespace qv7packtest
