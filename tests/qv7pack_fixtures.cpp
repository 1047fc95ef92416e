// Helpers of the qv7pack tests.
#include "qv7pack_fixtures.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "format/data_format.h"
#include "src/image/pcx.h"

namespace qv7packtest {

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

// Rows go out in order from y = 0. The assertions here return only from this function, so a caller
// carries on after a failure and the test has to notice it.
void WritePng(const fs::path& path, int width, int height, int colourType, const Bytes& data,
              const Bytes& pal8, int entries) {
    File f(std::fopen(path.c_str(), "wb"), std::fclose);
    ASSERT_TRUE(f) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside libpng jumps back to this point. The png structures have to be freed by hand
    // on this path, while f closes itself.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        FAIL() << "libpng failed writing " << path;
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color colours[256];
    // Only an indexed picture carries a palette; for true colour pal8 is empty and must not be
    // read. The colours array bounds entries to 256.
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i < entries; ++i) {
            colours[i] = {pal8[3 * i], pal8[3 * i + 1], pal8[3 * i + 2]};
        }
        png_set_PLTE(png, info, colours, entries);
        png_set_check_for_invalid_index(png, 0);  // tests write pixels past the palette too
    }
    png_write_info(png, info);
    // The row length comes from the data, so one function serves both kinds of picture: at
    // 640x480, 307200 index bytes give rows of 640 and 921600 RGB bytes rows of 1920. The height
    // must not be 0.
    const size_t rowBytes = data.size() / size_t(height);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(data.data() + size_t(y) * rowBytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace

void WriteIndexedPng(const fs::path& path, const Indexed& picture, int entries) {
    WritePng(path, picture.width, picture.height, PNG_COLOR_TYPE_PALETTE, picture.pixels,
             picture.pal8, entries);
}

void WriteRgbPng(const fs::path& path, int width, int height, const Bytes& rgb) {
    WritePng(path, width, height, PNG_COLOR_TYPE_RGB, rgb, {}, 0);
}

// Failures are recorded with ADD_FAILURE because gtest's fatal assertions need a function
// returning void.
Indexed ReadIndexedPng(const fs::path& path) {
    Indexed picture;
    File f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) {
        ADD_FAILURE() << "cannot open " << path;
        return picture;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << "libpng cannot read " << path;
        // A fresh picture, as the error may strike when some rows or palette entries are already
        // in `picture`.
        return Indexed{};
    }
    png_init_io(png, f.get());
    png_read_info(png, info);
    // This has to come before any row is read: the buffer below has one byte per pixel, and a
    // true-colour row would write three times that.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
        png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        ADD_FAILURE() << path << " is not an 8-bit indexed PNG";
        return Indexed{};
    }
    picture.width = int(png_get_image_width(png, info));
    picture.height = int(png_get_image_height(png, info));
    png_colorp colours = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &colours, &entries);
    // The palette is 768 bytes whatever the file holds. With 16 entries the first 48 bytes are
    // filled and the rest stay 0, so a pixel past the file's palette reads as black.
    picture.pal8.assign(768, 0);
    for (int i = 0; i < entries; ++i) {
        picture.pal8[3 * i] = colours[i].red;
        picture.pal8[3 * i + 1] = colours[i].green;
        picture.pal8[3 * i + 2] = colours[i].blue;
    }
    picture.pixels.resize(size_t(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        png_read_row(png, picture.pixels.data() + size_t(y) * picture.width, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return picture;
}

// Index 2 takes bytes 6 to 8 of the palette. As pixels may have any value up to 255, pal8 must
// hold all 768 bytes.
Bytes ToRgb(const Indexed& picture) {
    Bytes rgb;
    for (uint8_t v : picture.pixels) {
        rgb.insert(rgb.end(), picture.pal8.begin() + 3 * v, picture.pal8.begin() + 3 * v + 3);
    }
    return rgb;
}

// frameCount must not exceed the number of frames in the sample archive, which is indexed without
// a check.
Sources SampleSources(int frameCount) {
    const testsupport::ArchiveParts parts = testsupport::SampleArchive();
    Sources s;
    s.title = {640, 480, parts.title, parts.titlePal8};
    // Must come before the frames are made, since they copy this palette.
    s.title.pal8[0] = s.title.pal8[1] = s.title.pal8[2] = 255;  // colour 0 shows white
    s.background = {640, 480, parts.background, parts.backgroundPal8};
    // Text reads over it: the text band uses entries 0 to 127 only, all dark, and entries 128
    // to 255 are light, so that text over entry v, which shows entry 255 - v, contrasts with
    // every pixel around it.
    for (size_t i = 100 * 640; i < 470 * 640; ++i) s.background.pixels[i] &= 0x7F;
    // Dark entries stay at or below (31, 42, 103) and light ones at or above (160, 200, 192).
    // Entry 27, for example, is (6, 9, 53), and text over it shows entry 228, which is (196, 200,
    // 219).
    for (int i = 0; i < 256; ++i) {
        const int dark = i < 128;
        const uint8_t c[3] = {uint8_t(dark ? i / 4 : 160 + i % 96), uint8_t(dark ? i / 3 : 200),
                              uint8_t(dark ? 40 + i / 2 : 255 - i % 64)};
        std::copy_n(c, 3, &s.background.pal8[3 * i]);
    }
    // The palette is taken from s.title and not from the archive parts, so that entry 0 is white
    // in the frames too.
    for (int k = 0; k < frameCount; ++k)
        s.frames.push_back({320, 200, parts.frames[k], s.title.pal8});
    s.font = parts.font;
    return s;
}

void WriteSources(const fs::path& dir, const Sources& s) {
    WriteIndexedPng(dir / "title.png", s.title);
    WriteIndexedPng(dir / "background.png", s.background);
    // Writing a PNG does not create its directory, so this one must exist before the loop.
    fs::create_directories(dir / "frames");
    for (size_t k = 0; k < s.frames.size(); ++k) {
        char name[32];
        // Two digits keep the order by name equal to the order by number up to frame 99:
        // frame02.png sorts before frame10.png.
        std::snprintf(name, sizeof name, "frame%02zu.png", k);
        WriteIndexedPng(dir / "frames" / name, s.frames[k]);
    }
    testsupport::WriteFile(dir / "font.raw", s.font);
}

// Tests replace arguments by position, the output at 2 and the font at 4, so anything new belongs
// at the end. The names are relative and need Pack to run in the directory given to WriteSources.
std::vector<std::string> BuildArgs(const std::string& out) {
    return {"build",          "-o",       out,         "--font",
            "font.raw",       "--title",  "title.png", "--background",
            "background.png", "--frames", "frames"};
}

// Works on its own copy of `png`, which must reach at least through the header's CRC, 33 bytes.
// The image data stays as it was and so no longer fits the size declared.
Bytes DeclaringSize(Bytes png, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        // PNG stores numbers high byte first: a width of 640 becomes 00h 00h 02h 80h at offsets 16
        // to 19.
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // Computed after both sizes are in place, over bytes 12 to 28. The CRC itself follows at 29;
    // left stale, it would make a reader stop at the checksum and not at the size.
    const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));  // "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

Bytes DeclaringGif(uint16_t screenWidth, uint16_t screenHeight, uint16_t width, uint16_t height,
                   int images) {
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    // GIF stores words low byte first, the reverse of PNG: 640 becomes 80h 02h.
    auto word = [&](uint16_t v) { gif.push_back(uint8_t(v)), gif.push_back(uint8_t(v >> 8)); };
    word(screenWidth), word(screenHeight);
    // Flags announcing a global table of two colours, two zero fields, then black and white.
    gif.insert(gif.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
    for (int k = 0; k < images; ++k) {
        gif.push_back(0x2C);
        word(0), word(0), word(width), word(height);
        // No local colour table, then LZW data in 3-bit codes taken from the low bits up: 4Ch 01h
        // reads as 4 (clear), 1 (one pixel of colour 1) and 5 (end). The last 0 closes the data
        // blocks.
        gif.insert(gif.end(), {0, 2, 2, 0x4C, 0x01, 0});
    }
    gif.push_back(0x3B);
    return gif;
}

// `args` starts at the subcommand, since the program's own path is put in front here.
testsupport::RunResult Pack(const std::vector<std::string>& args, const fs::path& cwd) {
    std::vector<std::string> argv{QV7PACK};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::Run(argv, cwd);
}

Bytes Block(const Bytes& archive, uint32_t offset, uint32_t size) {
    // The sum is made in 64 bits because 32 would wrap: offset FFFFFFF0h plus size 20h would come
    // out as 10h and pass. A block that does not fit whole gives an empty result, never a
    // shortened one.
    if (archive.size() < uint64_t(offset) + size) return {};
    return Bytes(archive.begin() + offset, archive.begin() + offset + size);
}

Bytes TitleBlock(const Bytes& archive) {
    return Block(archive, qv7::kTitleOffset, qv7::kTitleBlockBytes);
}

Bytes BackgroundBlock(const Bytes& archive) {
    return Block(archive, qv7::kBackgroundOffset, qv7::kBackgroundBlockBytes);
}

// Frames lie back to back in blocks of one fixed size, with k counted from 0.
Bytes FrameBlock(const Bytes& archive, int k) {
    return Block(archive, qv7::kFramesOffset + uint32_t(k) * qv7::kFrameBlockBytes,
                 qv7::kFrameBlockBytes);
}

// Checks the header, then walks the runs, then the marker, and reports only the first fault met.
std::string PcxFormFault(const Bytes& b) {
    // Room for the 128-byte header, the marker and 768 palette bytes. The fixed offsets below and
    // the subtraction that finds the marker rely on it.
    if (b.size() < 128 + 769) return "block too short";
    // Words are stored low byte first: 7Fh 02h is 639, the last column of a 640-pixel line.
    auto word = [&](size_t at) { return b[at] | b[at + 1] << 8; };
    struct Field {
        const char* name;
        int value, expected;
    };
    const Field fields[] = {{"manufacturer", b[0], 10},   {"version", b[1], 5},
                            {"encoding", b[2], 1},        {"bits", b[3], 8},
                            {"xmin", word(4), 0},         {"ymin", word(6), 0},
                            {"xmax", word(8), 639},       {"ymax", word(10), 479},
                            {"planes", b[65], 1},         {"bytes per line", word(66), 640},
                            {"palette type", word(68), 1}};
    for (const Field& f : fields) {
        if (f.value != f.expected) {
            return std::string(f.name) + " is " + std::to_string(f.value);
        }
    }
    // Found from the block's end and not by searching, because 0Ch is also an ordinary pixel
    // value.
    const size_t marker = b.size() - 769;
    size_t at = 128;
    uint32_t pixels = 0;
    while (pixels < 640 * 480) {
        if (at >= marker) return "data runs out after " + std::to_string(pixels) + " pixels";
        const uint8_t code = b[at++];
        // A byte below C0h is one pixel. Any other holds a count in its low six bits and the value
        // in the next byte: C5h 10h is five pixels of 10h.
        if (code < 0xC0) {
            ++pixels;
            continue;
        }
        if (code == 0xC0) return "a C0h run at offset " + std::to_string(at - 1);
        const uint32_t count = code & 0x3F;
        // A run may end exactly at the line's end: from column 638 a run of 2 passes and a run of
        // 3 is a fault. This also makes the count stop at exactly 640 * 480.
        if (pixels % 640 + count > 640)
            return "a run crosses a scan line at offset " + std::to_string(at - 1);
        // The code may have been the last byte before the marker, so the value needs a check of
        // its own.
        if (at >= marker) return "a run's value is the marker";
        ++at;
        pixels += count;
    }
    // `at` never gets past the marker in the loop, so the difference cannot wrap.
    if (at != marker) return std::to_string(marker - at) + " bytes between data and marker";
    if (b[marker] != 0x0C) return "marker is " + std::to_string(b[marker]);
    return "";
}

// Taking the longest run each time is enough, as a pair costs 2 bytes either as a run or as two
// single pixels. A line of one colour takes ten runs of 63 and one of 10, 22 bytes. The size of
// `pixels` must be a multiple of 640.
uint32_t ShortestPcxData(const Bytes& pixels) {
    uint32_t bytes = 0;
    for (size_t row = 0; row < pixels.size(); row += 640) {
        for (size_t x = 0; x < 640;) {
            size_t n = 1;
            while (x + n < 640 && n < 63 && pixels[row + x + n] == pixels[row + x]) ++n;
            // A lone pixel of C0h or more would be read as a count, so it needs a run of one: C5h
            // is written C1h C5h.
            bytes += n == 1 && pixels[row + x] < 0xC0 ? 1 : 2;
            x += n;
        }
    }
    return bytes;
}

// The block must hold at least the 768 palette bytes, so the empty result of a failed Block call
// must not be passed in.
Indexed DecodeBlock(const Bytes& block) {
    Indexed picture{640, 480, Bytes(640 * 480), Bytes(768)};
    Bytes pal6(768);
    qv7::DecodePcx(block.data(), int32_t(block.size()), picture.pixels.data(), pal6.data());
    // The palette DecodePcx returns in pal6 is dropped; the stored bytes are copied from the
    // block's end, so a test can compare them with the source palette unchanged.
    picture.pal8.assign(block.end() - 768, block.end());
    return picture;
}

// Indexed by code: 84h gives U+00E4. Codes 01h to 1Fh and 7Fh map to their drawn symbols, not to
// control characters. The font tests build their Unicode tables from it.
const uint16_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The expected data goes to the script as raw files under fixed names, so each call overwrites
// those of the last one in `work`, and calls running at once need separate directories.
std::string PillowMismatch(const fs::path& image, const Indexed& expected, const fs::path& work) {
    const fs::path pixels = work / "pillow-expected.pixels";
    const fs::path palette = work / "pillow-expected.palette";
    testsupport::WriteFile(pixels, expected.pixels);
    testsupport::WriteFile(palette, expected.pal8);
    const testsupport::RunResult r = testsupport::Run(
        {"/usr/bin/python3", (testsupport::SourceDir() / "tests/pillow_check.py").string(),
         image.string(), std::to_string(expected.width), std::to_string(expected.height),
         pixels.string(), palette.string()},
        work);
    if (r.status == 0) return "";
    // The status comes first so that a failure never returns an empty string, even when the script
    // printed nothing.
    return "status " + std::to_string(r.status) + ": " + r.out + r.err;
}

}  // namespace qv7packtest
