// Inputs made to hurt (fonts, texts, archives, pictures and GIF frames): each is refused with
// its file named and the limit it passes, with status 1, nothing written, and within the memory
// a careful tool spends whatever the input declares.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>

#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::TempDir;

// The most memory a qv7pack run may take, in MB; not asserted under AddressSanitizer, whose
// shadow and quarantine are memory of its own.
constexpr long kMemoryBoundMb = 300;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#elif defined(__has_feature)
constexpr bool kMemoryMeasured = !__has_feature(address_sanitizer);
#else
constexpr bool kMemoryMeasured = true;
#endif

void ExpectWithinMemoryBound(const testsupport::RunResult& r, long boundMb = kMemoryBoundMb) {
    if (kMemoryMeasured) {
        EXPECT_LT(r.peakKilobytes, boundMb << 10);
    }
}

void WriteGzip(const fs::path& path, const Bytes& bytes) {
    gzFile file = gzopen(path.c_str(), "wb9");
    ASSERT_NE(file, nullptr);
    for (size_t at = 0; at < bytes.size(); at += 1 << 20) {
        const size_t n = std::min<size_t>(1 << 20, bytes.size() - at);
        ASSERT_EQ(gzwrite(file, bytes.data() + at, unsigned(n)), int(n));
    }
    ASSERT_EQ(gzclose(file), Z_OK);
}

// A PSF2 font of `glyphs` 8x16 glyphs, all blank.
Bytes Psf2(uint32_t glyphs) {
    Bytes font = {0x72, 0xB5, 0x4A, 0x86};
    for (uint32_t v : {0u, 32u, 0u, glyphs, 16u, 16u, 8u}) {
        for (int i = 0; i < 4; ++i) font.push_back(uint8_t(v >> (8 * i)));
    }
    font.resize(32 + size_t(glyphs) * 16);
    return font;
}

// A file of `bytes` bytes, not one of them written (a sparse file costs the disk nothing).
void WriteSized(const fs::path& path, uintmax_t bytes) {
    testsupport::WriteFile(path, std::string());
    fs::resize_file(path, bytes);
}

std::vector<std::string> Build(const std::vector<std::string>& more) {
    std::vector<std::string> args = BuildArgs("out.dat");
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// The build with one of its inputs (4 the font, 10 the frames) given as `path`.
std::vector<std::string> BuildWith(size_t input, const std::string& path) {
    std::vector<std::string> args = BuildArgs("out.dat");
    args[input] = path;
    return args;
}
constexpr size_t kFont = 4, kFrames = 10;

// The frame 04 of the frames folder replaced by `name` holding `bytes`.
void ReplaceFrame(const fs::path& dir, const std::string& name, const Bytes& bytes) {
    fs::remove(dir / "frames/frame04.png");
    testsupport::WriteFile(dir / "frames" / name, bytes);
}

// Each case in a folder of its own, with the sources of a build and an archive beside the file
// it makes.
TEST(HostileInputs, EachIsRefusedNamingItsFileWithinTheMemoryBound) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::vector<std::string> args;
        std::string err;
        long boundMb = 300;  // pictures are refused from their headers, in far less
    };
    std::string lines;
    for (int i = 0; i < 210000; ++i) lines += "x\n";
    auto tooManyLines = [](const std::string& file, const std::string& lines) {
        return file + ": " + lines + " lines; the program lays out at most 209713 (its text " +
               "bitmap, 10240 bytes a line, is sized in 32 bits)";
    };
    const std::string laidOut = tooManyLines("lines.txt", "210000");
    const std::string frameTooLarge =
        "46340x46340 pixels; a frame may be at most 4096x4096 (it is brought to 320x200)";
    const Case cases[] = {
        // Fonts.
        {"a gzip bomb font",
         [](const fs::path& d) { WriteGzip(d / "bomb.psf.gz", Bytes(256 << 20, 0)); },
         BuildWith(kFont, "bomb.psf.gz"),
         "bomb.psf.gz: unpacks to more than 1048576 bytes, too large for a font"},
        {"a font over 1 MB",
         [](const fs::path& d) { testsupport::WriteFile(d / "big.psf", Psf2(70000)); },
         BuildWith(kFont, "big.psf"),
         "big.psf: 1120032 bytes, too large for a font (at most 1048576 bytes)"},
        {"a gzipped font over 1 MB unpacked",
         [](const fs::path& d) { WriteGzip(d / "big.psf.gz", Psf2(70000)); },
         BuildWith(kFont, "big.psf.gz"),
         "big.psf.gz: unpacks to more than 1048576 bytes, too large for a font"},
        // Texts.
        {"an info text over 16 MB", [](const fs::path& d) { WriteSized(d / "huge.txt", 17 << 20); },
         Build({"--text", "huge.txt"}),
         "huge.txt: 17825792 bytes, too large for an info text (at most 16777216 bytes)"},
        {"the same for qv7pack text",
         [](const fs::path& d) { WriteSized(d / "huge.txt", 17 << 20); },
         {"text", "huge.txt", "-o", "out.dat"},
         "huge.txt: 17825792 bytes, too large for an info text (at most 16777216 bytes)"},
        {"more lines than the program lays out",
         [&](const fs::path& d) { testsupport::WriteFile(d / "lines.txt", lines); },
         {"text", "lines.txt", "-o", "out.dat"},
         laidOut},
        {"the same for build",
         [&](const fs::path& d) { testsupport::WriteFile(d / "lines.txt", lines); },
         Build({"--text", "lines.txt"}), laidOut},
        {"a line of 16 MB",
         [](const fs::path& d) {
             testsupport::WriteFile(d / "line.txt", std::string(16 << 20, 'a'));
         },
         {"text", "line.txt", "-o", "out.dat"},
         tooManyLines("line.txt", "215093")},
        {"16 MB of carriage returns before a word",
         [](const fs::path& d) {
             testsupport::WriteFile(d / "returns.txt", std::string((16 << 20) - 2, '\r') + "x\n");
         },
         {"text", "returns.txt", "-o", "out.dat"},
         tooManyLines("returns.txt", "16777215")},
        {"a farewell of 100 KB",
         [](const fs::path& d) { WriteSized(d / "long.txt", 100 << 10); },
         {"text", "--farewell", "long.txt", "-o", "out.dat"},
         "long.txt: 102400 bytes, too large for a farewell (at most 65536 bytes)"},
        // Archives and info texts read whole.
        {"an info text check would take over 64 MB",
         [](const fs::path& d) { WriteSized(d / "huge.dat", (64 << 20) + 1); },
         {"check", "archive.dat", "huge.dat"},
         "huge.dat: 67108865 bytes, too large for an info text (at most 67108864 bytes)"},
        {"an archive over 64 MB",
         [](const fs::path& d) { WriteSized(d / "huge.dat", (64 << 20) + 1); },
         {"unpack", "huge.dat", "folder"},
         "huge.dat: 67108865 bytes, too large for an archive (at most 67108864 bytes)"},
        // Pictures and GIF frames, refused from what they declare.
        {"a GIF of images 0 pixels wide",
         [](const fs::path& d) {
             testsupport::WriteFile(d / "anim.gif", DeclaringGif(320, 200, 0, 10, 11));
         },
         BuildWith(kFrames, "anim.gif"), "anim.gif: damaged GIF file (image 1 is 0x10 pixels)",
         100},
        {"a GIF declaring two giant images",
         [](const fs::path& d) {
             testsupport::WriteFile(d / "anim.gif", DeclaringGif(46340, 46340, 46340, 46340, 2));
         },
         BuildWith(kFrames, "anim.gif"), "anim.gif: " + frameTooLarge, 100},
        {"a GIF whose images are larger than its screen",
         [](const fs::path& d) {
             testsupport::WriteFile(d / "anim.gif", DeclaringGif(320, 200, 46340, 46340, 11));
         },
         BuildWith(kFrames, "anim.gif"), "anim.gif image 1: " + frameTooLarge, 100},
        {"an empty GIF", [](const fs::path& d) { testsupport::WriteFile(d / "anim.gif", Bytes{}); },
         BuildWith(kFrames, "anim.gif"),
         "anim.gif: neither a folder of pictures nor an animated GIF file", 100},
        {"a GIF of no images",
         [](const fs::path& d) {
             testsupport::WriteFile(d / "anim.gif", DeclaringGif(320, 200, 0, 0, 0));
         },
         BuildWith(kFrames, "anim.gif"), "anim.gif: 0 images; the animation needs 10 or 11", 100},
        {"a GIF frame in the folder declaring a giant image",
         [](const fs::path& d) {
             ReplaceFrame(d, "frame04.gif", DeclaringGif(320, 200, 46340, 46340, 1));
         },
         Build({}), "frames/frame04.gif image 1: " + frameTooLarge, 100},
        {"a PNG frame of 5792x5792",
         [](const fs::path& d) {
             const Bytes png = testsupport::ReadFile(d / "frames/frame04.png");
             ReplaceFrame(d, "frame04.png", DeclaringSize(png, 5792, 5792));
         },
         Build({}),
         "frames/frame04.png: 5792x5792 pixels; a frame may be at most 4096x4096 (it is brought "
         "to 320x200)",
         100},
        {"a title declaring 8193 rows",
         [](const fs::path& d) {
             const Bytes png = testsupport::ReadFile(d / "frames/frame04.png");
             testsupport::WriteFile(d / "title.png", DeclaringSize(png, 640, 8193));
         },
         Build({}),
         "title.png: 640x8193 pixels; a title may be at most 8192x8192 (it is brought to "
         "640x480)",
         100},
    };
    const Sources sources = SampleSources();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        WriteSources(dir.path(), sources);
        testsupport::WriteFile(dir / "archive.dat",
                               testsupport::BuildArchive(testsupport::SampleArchive()));
        c.make(dir.path());
        const testsupport::RunResult r = Pack(c.args, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "qv7pack: " + c.err + "\n");
        ExpectWithinMemoryBound(r, c.boundMb);
        EXPECT_FALSE(fs::exists(dir / "out.dat"));
        EXPECT_FALSE(fs::exists(dir / "qv7_inf.dat"));
        EXPECT_FALSE(fs::exists(dir / "folder"));
    }
}

// The largest files check takes, an archive and an info text of 64 MB each (its text all lines,
// or one line), are read within the bound too.
TEST(HostileInputs, CheckReadsTheLargestFilesItTakesWithinTheMemoryBound) {
    TempDir dir;
    Bytes archive = testsupport::BuildArchive(testsupport::SampleArchive());
    archive.resize(64 << 20, 0);
    testsupport::WriteFile(dir / "archive.dat", archive);
    std::string lines;
    while (lines.size() + 3 <= (64 << 20)) lines += "x\r\n";
    testsupport::WriteFile(dir / "lines.dat", lines);
    testsupport::WriteFile(dir / "line.dat", std::string(64 << 20, 'x'));
    for (const char* text : {"lines.dat", "line.dat"}) {
        const testsupport::RunResult r = Pack({"check", "archive.dat", text}, dir.path());
        EXPECT_EQ(r.status, 1) << text;  // the text is far too long for the PC's memory
        EXPECT_NE(r.out.find("result: "), std::string::npos) << text << ": " << r.err;
        ExpectWithinMemoryBound(r);
    }
}

}  // namespace
}  // namespace qv7packtest
