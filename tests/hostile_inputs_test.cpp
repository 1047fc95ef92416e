// Inputs made to hurt: each is refused with its file named and the limit it passes, with status
// 1 or 2, nothing written, and within the memory a careful tool spends whatever the input
// declares.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>

#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::TempDir;

// The most memory a qv7pack run may take; not asserted under AddressSanitizer, whose shadow and
// quarantine are memory of its own.
constexpr long kMemoryBoundKilobytes = 300 << 10;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasured = false;
#elif defined(__has_feature)
constexpr bool kMemoryMeasured = !__has_feature(address_sanitizer);
#else
constexpr bool kMemoryMeasured = true;
#endif

void ExpectWithinMemoryBound(const testsupport::RunResult& r) {
    if (kMemoryMeasured) {
        EXPECT_LT(r.peakKilobytes, kMemoryBoundKilobytes);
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

std::vector<std::string> WithFont(const std::string& font) {
    std::vector<std::string> args = BuildArgs("out.dat");
    args[4] = font;
    return args;
}

TEST(HostileInputs, EachIsRefusedNamingItsFileWithinTheMemoryBound) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    testsupport::WriteFile(dir / "archive.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
    struct Case {
        const char* what;
        std::function<void()> make;
        std::vector<std::string> args;
        std::string err;
    };
    std::string lines;
    for (int i = 0; i < 210000; ++i) lines += "x\n";
    const Case cases[] = {
        {"a gzip bomb font", [&] { WriteGzip(dir / "bomb.psf.gz", Bytes(256 << 20, 0)); },
         WithFont("bomb.psf.gz"),
         "bomb.psf.gz: unpacks to more than 1048576 bytes, too large for a font"},
        {"a font over 1 MB", [&] { testsupport::WriteFile(dir / "big.psf", Psf2(70000)); },
         WithFont("big.psf"),
         "big.psf: 1120032 bytes, too large for a font (at most 1048576 bytes)"},
        {"a gzipped font over 1 MB unpacked", [&] { WriteGzip(dir / "big.psf.gz", Psf2(70000)); },
         WithFont("big.psf.gz"),
         "big.psf.gz: unpacks to more than 1048576 bytes, too large for a font"},
        {"an info text over 16 MB", [&] { WriteSized(dir / "huge.txt", 17 << 20); },
         Build({"--text", "huge.txt"}),
         "huge.txt: 17825792 bytes, too large for an info text (at most 16777216 bytes)"},
        {"the same for qv7pack text",
         [] {},
         {"text", "huge.txt", "-o", "out.dat"},
         "huge.txt: 17825792 bytes, too large for an info text (at most 16777216 bytes)"},
        {"more lines than the program lays out",
         [&] { testsupport::WriteFile(dir / "lines.txt", lines); },
         {"text", "lines.txt", "-o", "out.dat"},
         "lines.txt: 210000 lines; the program lays out at most 209713 (its text bitmap, 10240 "
         "bytes a line, is sized in 32 bits)"},
        {"the same for build", [] {}, Build({"--text", "lines.txt"}),
         "lines.txt: 210000 lines; the program lays out at most 209713 (its text bitmap, 10240 "
         "bytes a line, is sized in 32 bits)"},
        {"an info text check would take over 64 MB",
         [&] { WriteSized(dir / "huge.dat", (64 << 20) + 1); },
         {"check", "archive.dat", "huge.dat"},
         "huge.dat: 67108865 bytes, too large for an info text (at most 67108864 bytes)"},
        {"an archive over 64 MB",
         [&] { WriteSized(dir / "huge.dat", (64 << 20) + 1); },
         {"unpack", "huge.dat", "folder"},
         "huge.dat: 67108865 bytes, too large for an archive (at most 67108864 bytes)"},
        {"a farewell of 100 KB",
         [&] { WriteSized(dir / "long.txt", 100 << 10); },
         {"text", "--farewell", "long.txt", "-o", "out.dat"},
         "long.txt: 102400 bytes, too large for a farewell (at most 65536 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const testsupport::RunResult r = Pack(c.args, dir.path());
        EXPECT_TRUE(r.status == 1 || r.status == 2) << r.status;
        EXPECT_EQ(r.err, "qv7pack: " + c.err + "\n");
        ExpectWithinMemoryBound(r);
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
