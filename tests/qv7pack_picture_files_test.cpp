// qv7pack reads the picture files organisers have: JPEG (turned as its EXIF orientation says),
// PNG, PCX, GIF, BMP and WebP, for the title, the background and each frame (written by
// Pillow); and refuses hostile ones (declaring giant sizes, empty, damaged) by their declared
// sizes before it spends, naming the file, within a bound on its memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A run of qv7pack with its peak resident memory.
struct MeasuredRun {
    int status = -1;
    std::string err;
    long peakKb = 0;
};

// qv7pack with `args` in `dir`, its standard error kept and its peak memory taken from wait4.
MeasuredRun PackMeasured(const std::vector<std::string>& args, const TempDir& dir) {
    const fs::path errPath = dir / "stderr.txt";
    std::vector<std::string> argv{QV7PACK};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDWR);
        if (err < 0 || null < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
        dup2(null, 0), dup2(null, 1), dup2(err, 2);
        execv(raw[0], raw.data());
        _exit(127);
    }
    MeasuredRun run;
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        run.peakKb = usage.ru_maxrss;
    }
    const Bytes err = testsupport::ReadFile(errPath);
    run.err.assign(err.begin(), err.end());
    return run;
}

Bytes Gif(uint16_t screenWidth, uint16_t screenHeight, uint16_t width, uint16_t height,
          int images) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    auto word = [&](uint16_t v) { gif.push_back(uint8_t(v)), gif.push_back(uint8_t(v >> 8)); };
    word(screenWidth), word(screenHeight);
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
    for (int k = 0; k < images; ++k) {
        gif.push_back(0x2C);
        word(0), word(0), word(width), word(height);
        gif.insert(gif.end(), {0, 2, 2, 0x4C, 0x01, 0});
    }
    gif.push_back(0x3B);
    return gif;
}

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

// Pictures that declare more than they may be, or are empty or damaged, refused with the file
// named before their pixels are decoded: within 100 MB of memory, whatever they declare.
TEST(Qv7packPictureFiles, HostilePicturesAreRefusedBeforeTheySpend) {
    struct Case {
        const char* name;
        std::string file;
        Bytes bytes;
        std::string frames;  // --frames, when not the folder
        std::string err;
    };
    const Sources s = SampleSources();
    TempDir pngs;
    WriteIndexedPng(pngs / "frame.png", s.frames[0]);
    const Bytes frame = testsupport::ReadFile(pngs / "frame.png");
    const Case cases[] = {
        {"GIF of images 0 pixels wide", "anim.gif", Gif(320, 200, 0, 10, 11), "anim.gif",
         "qv7pack: anim.gif: damaged GIF file (image 1 is 0x10 pixels)\n"},
        {"GIF declaring two giant images", "anim.gif", Gif(46340, 46340, 46340, 46340, 2),
         "anim.gif",
         "qv7pack: anim.gif: 46340x46340 pixels; a frame may be at most 4096x4096 (it is brought "
         "to 320x200)\n"},
        {"GIF whose images are larger than its screen", "anim.gif", Gif(320, 200, 46340, 46340, 11),
         "anim.gif",
         "qv7pack: anim.gif image 1: 46340x46340 pixels; a frame may be at most 4096x4096 (it is "
         "brought to 320x200)\n"},
        {"empty GIF",
         "anim.gif",
         {},
         "anim.gif",
         "qv7pack: anim.gif: neither a folder of pictures nor an animated GIF file\n"},
        {"GIF of no images", "anim.gif", Gif(320, 200, 0, 0, 0), "anim.gif",
         "qv7pack: anim.gif: 0 images; the animation needs 10 or 11\n"},
        {"GIF frame in the folder declaring a giant image", "frames/frame04.gif",
         Gif(320, 200, 46340, 46340, 1), "",
         "qv7pack: frames/frame04.gif image 1: 46340x46340 pixels; a frame may be at most "
         "4096x4096 (it is brought to 320x200)\n"},
        {"PNG frame of 5792x5792", "frames/frame04.png", DeclaringSize(frame, 5792, 5792), "",
         "qv7pack: frames/frame04.png: 5792x5792 pixels; a frame may be at most 4096x4096 (it is "
         "brought to 320x200)\n"},
        {"title declaring 8193 rows", "title.png", DeclaringSize(frame, 640, 8193), "",
         "qv7pack: title.png: 640x8193 pixels; a title may be at most 8192x8192 (it is brought "
         "to 640x480)\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteSources(dir.path(), s);
        fs::remove(dir / fs::path(c.file).replace_extension(".png"));  // the frame it replaces
        testsupport::WriteFile(dir / c.file, c.bytes);
        std::vector<std::string> args = BuildArgs();
        if (!c.frames.empty()) args[10] = c.frames;
        const MeasuredRun r = PackMeasured(args, dir);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_LT(r.peakKb, 100 * 1024) << c.name;
        EXPECT_FALSE(fs::exists(dir / "qv7_inv.dat")) << c.name;
    }
}

}  // namespace
}  // namespace qv7packtest
