// qv7pack build: pictures brought to the exact sizes of their blocks or refused, true-colour
// inputs, the frames and the title's palette, colour 0, and outputs that survive a failure.
#include <gtest/gtest.h>

#include <random>

#include "format/data_format.h"
#include "golden_reports.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

Indexed Flat(uint8_t value, const Bytes& pal8) {
    return {640, 480, Bytes(640 * 480, value), pal8};
}

// A picture whose shortest run-length data takes exactly `bytes`: the first k pixels, row by
// row, alternate 1 and 2 (one byte each), the rest of each row is flat 5. Adding a pixel to
// the alternating part adds 0 or 1 byte, so some k hits every length from the flat picture's
// (22 a row) up to 640 a row.
Indexed WithShortestData(uint32_t bytes, const Bytes& pal8) {
    auto make = [&](uint32_t k) {
        Indexed p = Flat(5, pal8);
        for (uint32_t i = 0; i < k; ++i) p.pixels[i] = 1 + (i % 640) % 2;
        return p;
    };
    uint32_t low = 0, high = 640 * 480;
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        if (ShortestPcxData(make(mid).pixels) < bytes)
            low = mid + 1;
        else
            high = mid;
    }
    Indexed p = make(low);
    EXPECT_EQ(ShortestPcxData(p.pixels), bytes);
    return p;
}

Bytes OldArchive() {
    return Bytes(qv7::kArchiveBytes, 0x5A);
}

// Every entry in the build folder, for showing that a failed build leaves nothing behind.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Either picture, whatever it holds, fills its block exactly in the common form, down to an
// all-flat picture in the large background block (its data grows from 10,560 bytes to 270,490
// by splitting runs), or it is refused and the old archive stays.
TEST(Qv7packBuild, PicturesFillTheirBlocksExactlyOrAreRefused) {
    const Sources base = SampleSources();
    const Bytes& pal8 = base.title.pal8;
    struct Case {
        const char* name;
        bool title;  // else the background
        Indexed picture;
        bool fits;
    };
    std::string refusals;
    const Case cases[] = {
        {"flat 05h title", true, Flat(0x05, pal8), true},
        {"flat 05h background", false, Flat(0x05, pal8), true},
        {"flat E0h title", true, Flat(0xE0, pal8), true},
        {"flat E0h background", false, Flat(0xE0, pal8), true},
        {"flat FFh background", false, Flat(0xFF, pal8), true},
        {"title at its room", true, WithShortestData(25766, pal8), true},
        {"title one over", true, WithShortestData(25767, pal8), false},
        {"background at its room", false, WithShortestData(270490, pal8), true},
        {"background one over", false, WithShortestData(270491, pal8), false},
    };
    for (const Case& c : cases) {
        TempDir dir;
        Sources s = base;
        (c.title ? s.title : s.background) = c.picture;
        WriteSources(dir.path(), s);
        testsupport::WriteFile(dir / "qv7_inv.dat", OldArchive());
        const auto r = Pack(BuildArgs(), dir.path());
        const Bytes archive = ReadFile(dir / "qv7_inv.dat");
        if (!c.fits) {
            EXPECT_EQ(r.status, 1) << c.name;
            EXPECT_EQ(r.out, "") << c.name;
            const std::string room = c.title ? "title.png: the picture does not fit: its PCX "
                                               "data takes 25767 bytes at the least, the title "
                                               "block has room for 25766."
                                             : "background.png: the picture does not fit: its "
                                               "PCX data takes 270491 bytes at the least, the "
                                               "background block has room for 270490.";
            EXPECT_TRUE(r.err.starts_with("qv7pack: " + room)) << r.err;
            refusals += golden::Case(c.name, r.err);
            EXPECT_TRUE(archive == OldArchive()) << c.name << ": old archive changed";
            EXPECT_EQ(Entries(dir.path()),
                      (std::vector<std::string>{"background.png", "font.raw", "frames",
                                                "qv7_inv.dat", "title.png"}))
                << c.name;
            continue;
        }
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const Bytes block = c.title ? TitleBlock(archive) : BackgroundBlock(archive);
        EXPECT_EQ(PcxFormFault(block), "") << c.name;
        EXPECT_TRUE(DecodeBlock(block).pixels == c.picture.pixels) << c.name;
    }
    golden::ExpectReport("qv7pack_build_does_not_fit", refusals);
}

// A true-colour picture of few colours keeps them exactly; the title's palette keeps entry 0
// for white, and true-colour frames of the title's colours land on exactly those entries.
TEST(Qv7packBuild, TrueColourOfFewColoursIsStoredExactly) {
    TempDir dir;
    Sources s = SampleSources(10);
    // 200 colours in the title, none of them white; the frames use some of them.
    for (uint8_t& v : s.title.pixels) v = uint8_t(1 + v % 200);
    for (Indexed& f : s.frames) {
        for (uint8_t& v : f.pixels) v = uint8_t(1 + v % 200);
    }
    WriteSources(dir.path(), s);
    WriteRgbPng(dir / "title.png", 640, 480, ToRgb(s.title));
    WriteRgbPng(dir / "background.png", 640, 480, ToRgb(s.background));
    for (int k = 0; k < 10; ++k) {
        WriteRgbPng(dir / ("frames/frame0" + std::to_string(k) + ".png"), 320, 200,
                    ToRgb(s.frames[k]));
    }
    // Without text colours the background keeps all 256 of its colours.
    std::vector<std::string> args = BuildArgs();
    args.insert(args.end(), {"--text-colour", "none"});
    const auto r = Pack(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Its entries now pair at random: build says the text does not read everywhere.
    EXPECT_EQ(r.err.rfind("qv7pack: warning: background.png: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("of the first screen's character cells read, fewer than 95.0%"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("title: title.png: true colour of at most 256 colours, stored exactly"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("frames: 10 pictures (frame 10 is a copy of frame 9), 0 stored index "
                         "for index, 10 mapped onto the title's palette"),
              std::string::npos)
        << r.out;
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    const Indexed title = DecodeBlock(TitleBlock(archive));
    EXPECT_TRUE(ToRgb(title) == ToRgb(s.title));
    EXPECT_EQ(std::count(title.pixels.begin(), title.pixels.end(), 0), 0);
    EXPECT_EQ(Bytes(title.pal8.begin(), title.pal8.begin() + 3), (Bytes{255, 255, 255}));
    EXPECT_TRUE(ToRgb(DecodeBlock(BackgroundBlock(archive))) == ToRgb(s.background));
    for (int k = 0; k < 11; ++k) {
        const Indexed frame{320, 200, FrameBlock(archive, k), title.pal8};
        EXPECT_TRUE(ToRgb(frame) == ToRgb(s.frames[std::min(k, 9)])) << "frame " << k;
    }
}

// A true-colour title of few colours keeps them exactly even beside frames of many colours,
// which get the palette's other entries.
TEST(Qv7packBuild, TrueColourTitleStaysExactBesideFramesOfManyColours) {
    TempDir dir;
    Sources s = SampleSources(10);
    for (uint8_t& v : s.title.pixels) v = uint8_t(1 + v % 100);
    WriteSources(dir.path(), s);
    WriteRgbPng(dir / "title.png", 640, 480, ToRgb(s.title));
    std::vector<Bytes> frames;
    for (int k = 0; k < 10; ++k) {
        Bytes rgb(320 * 200 * 3);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                uint8_t* p = &rgb[(y * 320 + x) * 3];
                p[0] = uint8_t(x * 255 / 319), p[1] = uint8_t(y * 255 / 199),
                p[2] = uint8_t(k * 25);
            }
        }
        WriteRgbPng(dir / ("frames/frame0" + std::to_string(k) + ".png"), 320, 200, rgb);
        frames.push_back(rgb);
    }
    const auto r = Pack(BuildArgs(), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("title: title.png: true colour of at most 256 colours, stored exactly"),
              std::string::npos)
        << r.out;
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    const Indexed title = DecodeBlock(TitleBlock(archive));
    EXPECT_TRUE(ToRgb(title) == ToRgb(s.title));
    Indexed shown = title;
    shown.pal8[0] = shown.pal8[1] = shown.pal8[2] = 255;
    bool titleColour[256] = {}, frameUses[256] = {};
    for (uint8_t v : title.pixels) titleColour[v] = true;
    double error = 0;
    for (int k = 0; k < 10; ++k) {
        const Bytes block = FrameBlock(archive, k);
        for (uint8_t v : block) frameUses[v] = true;
        const Bytes got = ToRgb({320, 200, block, shown.pal8});
        for (size_t i = 0; i < got.size(); ++i) error += std::abs(got[i] - frames[k][i]);
    }
    int extra = 0;
    for (int e = 0; e < 256; ++e) extra += frameUses[e] && !titleColour[e];
    EXPECT_GT(extra, 100) << "entries the frames have beside the title's colours";
    // Over the title's 100 colours alone the frames would be off by about 55 a component.
    EXPECT_LT(error / (10.0 * 320 * 200 * 3), 20.0);
}

// A smooth true-colour gradient of 480 colours: dithered it is noise that does not fit the
// title block, undithered it is one colour a row.
TEST(Qv7packBuild, TrueColourThatFitsOnlyWithLessDitheringSaysSo) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    Bytes rgb(640 * 480 * 3);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            uint8_t* p = &rgb[(y * 640 + x) * 3];
            p[0] = uint8_t(y * 255 / 479), p[1] = uint8_t(y / 2), p[2] = uint8_t(200 - y / 3);
        }
    }
    WriteRgbPng(dir / "title.png", 640, 480, rgb);
    const auto r = Pack(BuildArgs(), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("qv7pack: title.png: with full dithering the PCX data takes ", 0), 0u)
        << r.err;
    EXPECT_NE(r.err.find("the title block has room for 25766; trying again with half dithering"),
              std::string::npos)
        << r.err;
    const Bytes title = TitleBlock(ReadFile(dir / "qv7_inv.dat"));
    EXPECT_EQ(PcxFormFault(title), "");
    testsupport::WriteFile(dir / "title.pcx", title);
    EXPECT_EQ(PillowMismatch(dir / "title.pcx", DecodeBlock(title), dir.path()), "");
    // Every row is still close to its colour.
    const Indexed decoded = DecodeBlock(title);
    for (int y = 0; y < 480; y += 37) {
        const uint8_t* c = &decoded.pal8[3 * decoded.pixels[y * 640 + 320]];
        EXPECT_NEAR(c[0], rgb[(y * 640 + 320) * 3], 12) << "row " << y;
    }

    // Noise of a million colours fits in no way.
    std::mt19937 random(7);
    for (uint8_t& v : rgb) v = uint8_t(random());
    WriteRgbPng(dir / "title.png", 640, 480, rgb);
    const Bytes before = ReadFile(dir / "qv7_inv.dat");
    const auto noise = Pack(BuildArgs(), dir.path());
    EXPECT_EQ(noise.status, 1);
    EXPECT_NE(noise.err.find("trying again with no dithering\n"
                             "qv7pack: title.png: the picture does not fit, even without "
                             "dithering: its PCX data takes "),
              std::string::npos)
        << noise.err;
    EXPECT_NE(noise.err.find("the title block has room for 25766. Use fewer colours or larger "
                             "areas of one colour (less noise or texture); or build --fit "),
              std::string::npos)
        << noise.err;
    EXPECT_TRUE(ReadFile(dir / "qv7_inv.dat") == before);
}

// Frames show through the title's palette: a frame drawn with another palette is mapped onto
// it colour by colour; ten frames make eleven, the last one twice.
TEST(Qv7packBuild, FramesAreMappedOntoTheTitlesPalette) {
    TempDir dir;
    Sources s = SampleSources(10);
    // Frame 3 uses a palette whose entry i is the title's entry (i * 7) % 256.
    Indexed& other = s.frames[3];
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) other.pal8[3 * i + c] = s.title.pal8[3 * (i * 7 % 256) + c];
    }
    WriteSources(dir.path(), s);
    const auto r = Pack(BuildArgs(), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames: frames: 10 pictures (frame 10 is a copy of frame 9), 9 stored "
                         "index for index, 1 mapped onto the title's palette\n"),
              std::string::npos)
        << r.out;
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    Bytes expected = other.pixels;
    for (uint8_t& v : expected) v = uint8_t(v * 7 % 256);
    EXPECT_TRUE(FrameBlock(archive, 3) == expected);
    EXPECT_TRUE(FrameBlock(archive, 10) == s.frames[9].pixels);
    EXPECT_TRUE(FrameBlock(archive, 9) == s.frames[9].pixels);
}

// Colour 0 turns white when the animation starts: the tool says so where a picture uses it
// for something else, and not where it is white anyway.
TEST(Qv7packBuild, WarnsWhereColourZeroIsNotMeantWhite) {
    TempDir dir;
    Sources s = SampleSources();
    s.title.pal8[0] = 10, s.title.pal8[1] = 20, s.title.pal8[2] = 30;
    s.title.pixels.assign(s.title.pixels.size(), 9);
    std::fill(s.title.pixels.begin(), s.title.pixels.begin() + 1000, 0);
    for (Indexed& f : s.frames) f.pal8 = s.title.pal8;
    std::fill(s.frames[2].pixels.begin(), s.frames[2].pixels.begin() + 50, 0);
    // Frame 5 uses colour 0 too, but its palette says white: meant as it shows.
    s.frames[5].pal8[0] = s.frames[5].pal8[1] = s.frames[5].pal8[2] = 255;
    std::fill(s.frames[5].pixels.begin(), s.frames[5].pixels.begin() + 60, 0);
    WriteSources(dir.path(), s);
    const auto r = Pack(BuildArgs(), dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(
        r.err.starts_with("qv7pack: warning: title.png: 1000 pixels of colour 0 (10, 20, "
                          "30), which shows white"))
        << r.err;
    EXPECT_NE(r.err.find("\nqv7pack: warning: frames/frame02.png: 50 pixels of colour 0 (10, 20, "
                         "30), which shows white"),
              std::string::npos)
        << r.err;
    golden::ExpectReport("qv7pack_build_colour_zero", r.err);
    EXPECT_TRUE(FrameBlock(ReadFile(dir / "qv7_inv.dat"), 5) == s.frames[5].pixels);

    const auto checked = Pack({"check", "qv7_inv.dat"}, dir.path());
    EXPECT_EQ(checked.status, 0);
    EXPECT_NE(checked.out.find("title picture: warning: 1000 pixels of colour 0, which shows white "
                               "during the animation, not the title palette's (10, 20, 30)\n"
                               "frame 2: warning: 50 pixels of colour 0"),
              std::string::npos)
        << checked.out;
}

// PCX inputs: a 256-colour title (with padding before its palette, as many writers leave it)
// and a true-colour background of three planes.
TEST(Qv7packBuild, ReadsPcxPictures) {
    TempDir dir;
    Sources s = SampleSources();
    WriteSources(dir.path(), s);
    testsupport::WriteFile(dir / "title.pcx",
                           testsupport::EncodePcx(s.title.pixels, s.title.pal8, 40000));
    Bytes planes(128, 0);
    planes[0] = 0x0A, planes[1] = 5, planes[2] = 1, planes[3] = 8;
    planes[8] = 639 & 0xFF, planes[9] = 639 >> 8, planes[10] = 479 & 0xFF, planes[11] = 479 >> 8;
    planes[65] = 3, planes[66] = 640 & 0xFF, planes[67] = 640 >> 8;
    const Bytes rgb = ToRgb(s.background);
    for (int y = 0; y < 480; ++y) {
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < 640; ++x)
                planes.insert(planes.end(), {0xC1, rgb[(y * 640 + x) * 3 + c]});
        }
    }
    testsupport::WriteFile(dir / "background.pcx", planes);
    std::vector<std::string> args = BuildArgs();
    args[6] = "title.pcx", args[8] = "background.pcx";
    args.insert(args.end(), {"--text-colour", "none"});
    const auto r = Pack(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    const Indexed title = DecodeBlock(TitleBlock(archive));
    EXPECT_TRUE(title.pixels == s.title.pixels);
    EXPECT_TRUE(title.pal8 == s.title.pal8);
    EXPECT_TRUE(ToRgb(DecodeBlock(BackgroundBlock(archive))) == rgb);

    planes.resize(planes.size() - 1000);  // cut inside the last scan line
    testsupport::WriteFile(dir / "background.pcx", planes);
    const auto cut = Pack(args, dir.path());
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(
        cut.err.starts_with("qv7pack: background.pcx: damaged PCX file (its pixel data "
                            "ends after 921100 of 921600 bytes)"))
        << cut.err;
    golden::ExpectReport("qv7pack_build_damaged_pcx", cut.err);
}

// Bad inputs are named with what is wrong; the old archive and the folder stay as they were.
TEST(Qv7packBuild, BadInputsLeaveTheOldArchive) {
    struct Case {
        const char* name;
        std::string file;  // written into the build folder before the run
        Bytes bytes;
        std::vector<std::string> extra;  // more arguments
        std::string fault;               // the file and what the message says is wrong in it
    };
    const Sources s = SampleSources();
    TempDir pngs;
    WriteIndexedPng(pngs / "small.png", s.frames[0]);
    WriteIndexedPng(pngs / "short-palette.png", {320, 200, Bytes(64000, 20), s.title.pal8}, 16);
    const Bytes small = ReadFile(pngs / "small.png");
    const Bytes title = [&] {
        WriteIndexedPng(pngs / "t.png", s.title);
        return ReadFile(pngs / "t.png");
    }();
    const Case cases[] = {
        {"title of frame size, cropped",
         "title.png",
         small,
         {"--crop"},
         "title.png: 320x200 pixels, smaller than the 640x480 it must have"},
        {"title not a picture",
         "title.png",
         Bytes(5000, 'x'),
         {},
         "title.png: not a picture file qv7pack reads"},
        {"title declaring a million by a million pixels",
         "title.png",
         DeclaringSize(title, 1000000, 1000000),
         {},
         "title.png: 1000000x1000000 pixels; a title may be at most 8192x8192"},
        {"frame declaring the largest size PNG allows",
         "frames/frame04.png",
         DeclaringSize(small, 0x7FFFFFFF, 0x7FFFFFFF),
         {},
         "frames/frame04.png: damaged PNG file (Invalid IHDR data)"},
        {"title cut short",
         "title.png",
         Bytes(title.begin(), title.begin() + title.size() / 2),
         {},
         "title.png: damaged PNG file ("},
        {"frame pixel past its palette",
         "frames/frame04.png",
         ReadFile(pngs / "short-palette.png"),
         {},
         "frames/frame04.png: damaged PNG file (a pixel uses an entry past the 16 of its "
         "palette)"},
        {"twelve frames",
         "frames/frame11.png",
         small,
         {},
         "frames: 12 pictures (PNG, PCX, GIF, JPEG, BMP or WebP files); the animation needs 10 or "
         "11"},
        {"palette block of 700 bytes",
         "pal.bin",
         Bytes(700),
         {"--palette-block", "pal.bin"},
         "pal.bin: 700 bytes; the palette block takes exactly 768"},
        {"missing palette block",
         "",
         {},
         {"--palette-block", "none.bin"},
         "none.bin: cannot open: No such file or directory"},
    };
    std::string messages;
    for (const Case& c : cases) {
        TempDir dir;
        WriteSources(dir.path(), s);
        testsupport::WriteFile(dir / "qv7_inv.dat", OldArchive());
        if (!c.file.empty()) testsupport::WriteFile(dir / c.file, c.bytes);
        const std::vector<std::string> before = Entries(dir.path());
        std::vector<std::string> args = BuildArgs();
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const auto r = Pack(args, dir.path());
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_TRUE(r.err.starts_with("qv7pack: " + c.fault)) << r.err;
        messages += golden::Case(c.name, r.err);
        EXPECT_TRUE(ReadFile(dir / "qv7_inv.dat") == OldArchive()) << c.name;
        EXPECT_EQ(Entries(dir.path()), before) << c.name;
    }

    // Nine frames, and an output in a folder that does not exist.
    TempDir dir;
    WriteSources(dir.path(), SampleSources(9));
    const auto nine = Pack(BuildArgs(), dir.path());
    EXPECT_EQ(nine.status, 1);
    EXPECT_TRUE(nine.err.starts_with("qv7pack: frames: 9 pictures")) << nine.err;
    messages += golden::Case("nine frames", nine.err);
    WriteSources(dir.path(), SampleSources(10));
    const auto r = Pack(BuildArgs("nowhere/qv7_inv.dat"), dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("qv7pack: nowhere/qv7_inv.dat: cannot create a file beside it"))
        << r.err;
    messages += golden::Case("output in a folder that does not exist", r.err);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    golden::ExpectReport("qv7pack_build_bad_inputs", messages);
}

// The palette block is the title's palette in six bits unless a file gives it.
TEST(Qv7packBuild, PaletteBlockFromAFile) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    Bytes block(768);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 13 + 1);
    testsupport::WriteFile(dir / "pal.bin", block);
    std::vector<std::string> args = BuildArgs();
    args.insert(args.end(), {"--palette-block", "pal.bin"});
    const auto r = Pack(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("palette block: pal.bin\n"), std::string::npos);
    EXPECT_TRUE(Block(ReadFile(dir / "qv7_inv.dat"), 4096, 768) == block);
}

}  // namespace
}  // namespace qv7packtest
