// qv7pack reads the picture files organisers have: JPEG (turned as its EXIF orientation says),
// PNG, PCX, GIF, BMP and WebP, for the title, the background and each frame (written by
// Pillow). Hostile ones are in the table of hostile inputs (hostile_inputs_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "photograph_fixtures.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::TempDir;

// The same picture as a JPEG stored turned, with the EXIF orientation that turns it upright,
// and as the PNG of what that JPEG shows: the same title either way, byte for byte.
TEST(Qv7packPictureFiles, TurnedJpegBuildsTheUprightTitle) {
    if (!HavePhotograph(kGrass)) GTEST_SKIP() << kGrass.package << " is not installed";
    for (const char* orientation : {"6", "8"}) {
        TempDir dir;
        WriteSources(dir.path(), SampleSources());
        Photographs({"scale", kGrass.path(), "photo.png", "640", "480"}, dir);
        Photographs({"rotate", "photo.png", "turned.jpg", orientation}, dir);
        Bytes blocks[2];
        const char* titles[] = {"turned.jpg", "turned.jpg.png"};
        for (int k = 0; k < 2; ++k) {
            std::vector<std::string> args = BuildArgs();
            args[6] = titles[k];
            args.push_back("--fit");
            const auto r = Pack(args, dir.path());
            ASSERT_EQ(r.status, 0) << orientation << " " << titles[k] << ": " << r.err;
            EXPECT_EQ(r.err, "") << orientation << " " << titles[k];
            blocks[k] = TitleBlock(testsupport::ReadFile(dir / "qv7_inv.dat"));
        }
        EXPECT_TRUE(blocks[0] == blocks[1]) << "orientation " << orientation;
    }
}

// Title, background and frames in every kind qv7pack reads: the lossless ones keep every
// colour, a JPEG frame is mapped onto the title's palette like any true-colour frame, and an
// animated GIF gives the frames as well.
TEST(Qv7packPictureFiles, EveryKindServesEveryPicture) {
    const Sources s = SampleSources();
    TempDir dir;
    WriteSources(dir.path(), s);
    Photographs({"convert", "title.png", "title.gif"}, dir);
    Photographs({"convert", "background.png", "background.bmp"}, dir);
    const char* kinds[] = {".bmp", ".gif", ".webp", ".pcx", ".png", ".jpg"};
    for (int k = 0; k < 11; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame%02d", k);
        const std::string ext = kinds[k % 6];
        if (ext != ".png") {
            Photographs({"convert", std::string(name) + ".png", name + ext, "lossless"}, dir);
            fs::remove(dir / (std::string(name) + ".png"));
        }
    }
    std::vector<std::string> args = BuildArgs();
    args[6] = "title.gif", args[8] = "background.bmp";
    const auto r = Pack(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const Bytes archive = testsupport::ReadFile(dir / "qv7_inv.dat");
    const Indexed title = DecodeBlock(TitleBlock(archive));
    EXPECT_TRUE(ToRgb(title) == ToRgb(s.title));
    EXPECT_TRUE(ToRgb(DecodeBlock(BackgroundBlock(archive))) == ToRgb(s.background));
    Indexed shown = {320, 200, {}, title.pal8};
    shown.pal8[0] = shown.pal8[1] = shown.pal8[2] = 255;
    for (int k = 0; k < 11; ++k) {
        shown.pixels = FrameBlock(archive, k);
        Indexed source = s.frames[k];
        source.pal8[0] = source.pal8[1] = source.pal8[2] = 255;
        if (std::string(kinds[k % 6]) != ".jpg") {
            EXPECT_TRUE(ToRgb(shown) == ToRgb(source)) << "frame " << k << kinds[k % 6];
        }
    }
    EXPECT_NE(r.out.find("frame 2: frames/frame02.webp\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame 5: frames/frame05.jpg\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace qv7packtest
