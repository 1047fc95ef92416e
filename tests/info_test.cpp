// End-to-end runs of the info viewer: the text in inverse video over the background picture,
// the scroll bounds, the shapes of lines and files it must survive, its failures and teardown.
// Expected screens are drawn here from the font bytes of the archive, not by the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dumps.h"
#include "support.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV7_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define QV7_TESTS_SANITIZED 1
#endif
#endif

using testsupport::ArchiveParts;
using testsupport::Dump;
using testsupport::DumpName;
using testsupport::kCredits;
using testsupport::kDacBytes;
using testsupport::kPictureBytes;
using testsupport::ReadDump;
using testsupport::RunResult;
using testsupport::SamePicture;
using testsupport::TempDir;

namespace {

constexpr size_t kWindowStart = 100 * 640, kWindowBytes = 370 * 640;
constexpr size_t kStep = 20480;  // one scroll step: two text lines

const std::string kNoBitmap = "ERROR : Not enough memory (3)...\n\r";

// The text bitmap the viewer should hold: lines[L] drawn as text line L at x = 10, in a bitmap
// of 16 N + 250 rows for N carriage returns; pixels that fall past its end do not exist.
std::vector<uint8_t> TextBitmap(const std::vector<uint8_t>& font,
                                const std::vector<std::string>& lines, size_t returns) {
    std::vector<uint8_t> bitmap((16 * returns + 250) * 640, 0);
    for (size_t line = 0; line < lines.size(); ++line) {
        const std::string& s = lines[line];
        for (size_t i = 0; i < s.size(); ++i) {
            for (size_t row = 0; row < 16; ++row) {
                const uint8_t bits = font[uint8_t(s[i]) * 16 + row];
                for (int b = 0; b < 8; ++b) {
                    const size_t at = (16 * line + row) * 640 + 10 + 8 * i + 8 - size_t(b);
                    if ((bits >> b & 1) && at < bitmap.size()) bitmap[at] = 1;
                }
            }
        }
    }
    return bitmap;
}

// The screen at scroll offset `offset`: the background, with rows 100 to 469 inverted where the
// bitmap bytes from `offset` on are set; window bytes past the bitmap stay background.
std::vector<uint8_t> ViewerScreen(const std::vector<uint8_t>& background,
                                  const std::vector<uint8_t>& bitmap, size_t offset) {
    std::vector<uint8_t> screen = background;
    for (size_t i = 0; i < kWindowBytes; ++i) {
        if (offset + i < bitmap.size() && bitmap[offset + i])
            screen[kWindowStart + i] = uint8_t(255 - screen[kWindowStart + i]);
    }
    return screen;
}

// `count` distinct lines, and the file that holds them with CR LF line ends.
std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back("Line " + std::to_string(i) + (i % 2 ? " odd" : " even") + " of " +
                        std::to_string(count));
    }
    return lines;
}

std::string CrLfFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string LogOf(const TempDir& dir) {
    const std::vector<uint8_t> bytes = testsupport::ReadFile(dir / "log.txt");
    return std::string(bytes.begin(), bytes.end());
}

bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The intro ends on a key typed while the archive is read, so the viewer's first pass copies
// its window to the screen right after retrace 2 and a dump at retrace n shows pass n - 3. A
// key typed at retrace k is read after the copy of that pass and shows from retrace k + 2 on.
class Viewer : public testing::Test {
  protected:
    void SetUp() override {
        testsupport::WriteFile(dir / "qv7_inv.dat", testsupport::BuildArchive(parts));
    }

    RunResult Headless(std::vector<std::string> args) {
        return testsupport::RunHeadless(dir, std::move(args));
    }

    // Runs the program over `text` as the info file with `keys` ("retrace:key") after the
    // intro's key, Esc at retrace `escAt`, and dumps named dN at the retraces `dumps`.
    RunResult View(const std::string& text, const std::vector<std::string>& keys,
                   const std::vector<int>& dumps, int escAt, std::vector<std::string> extra = {}) {
        testsupport::WriteFile(dir / "qv7_inf.dat", text);
        std::string script = "0:Space";
        for (const std::string& k : keys) script += "," + k;
        script += "," + std::to_string(escAt) + ":Esc";
        std::vector<std::string> args = {"--keys", script, "--max-retraces",
                                         std::to_string(escAt + 100)};
        for (int n : dumps) {
            args.push_back("--dump");
            args.push_back(std::to_string(n) + ":" + DumpName(n));
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return Headless(args);
    }

    Dump DumpAt(int n) { return ReadDump(dir / DumpName(n)); }

    std::vector<uint8_t> BackgroundDac() const {
        std::vector<uint8_t> dac(kDacBytes);
        for (size_t i = 0; i < kDacBytes; ++i) dac[i] = uint8_t(parts.backgroundPal8[i] >> 2);
        return dac;
    }

    void ExpectScreen(const Dump& d, const std::vector<uint8_t>& bitmap, size_t offset) {
        EXPECT_TRUE(SamePicture(d.pixels, ViewerScreen(parts.background, bitmap, offset)))
            << "at scroll offset " << offset;
        EXPECT_EQ(d.dac, BackgroundDac());
    }

    TempDir dir;
    ArchiveParts parts = testsupport::SampleArchive();
};

struct ScrollCase {
    const char* name;
    int lines;
    std::vector<const char*> keys;
    std::vector<size_t> steps;  // the scroll position after each key, in steps of two lines
};

}  // namespace

// Keys four retraces apart, each screen checked three retraces after its key.
TEST_F(Viewer, ScrollsByTwoLinesWithinItsBounds) {
    const ScrollCase cases[] = {
        {"30 lines: three steps forward at most",
         30,
         {"Down", "Down", "Down", "Down", "PgUp", "Up", "Up", "Up", "PgDn", "a", "PgDn", "PgDn",
          "PgDn"},
         {1, 2, 3, 3, 2, 1, 0, 0, 1, 1, 2, 3, 3}},
        {"25 lines cannot scroll", 25, {"Down", "PgDn"}, {0, 0}},
        {"26 lines: one step", 26, {"Down", "Down", "PgDn", "Up"}, {1, 1, 1, 0}},
        {"empty file", 0, {"Down", "PgDn", "Up", "PgUp"}, {0, 0, 0, 0}},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> lines = NumberedLines(c.lines);
        std::vector<std::string> keys;
        std::vector<int> dumps = {9};
        for (size_t i = 0; i < c.keys.size(); ++i) {
            keys.push_back(std::to_string(10 + 4 * i) + ":" + c.keys[i]);
            dumps.push_back(int(13 + 4 * i));
        }
        const RunResult r = View(CrLfFile(lines), keys, dumps, int(14 + 4 * c.keys.size()));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kCredits);
        const std::vector<uint8_t> bitmap = TextBitmap(parts.font, lines, lines.size());
        ExpectScreen(DumpAt(9), bitmap, 0);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("after key " + std::to_string(i + 1) + ", " + c.keys[i]);
            ExpectScreen(DumpAt(int(13 + 4 * i)), bitmap, c.steps[i] * kStep);
        }
    }
}

// Bytes of every value, over and over: what they draw is the line rules' business (tested
// below); the run must end as usual, with the credits and nothing left on the heap.
TEST_F(Viewer, BinaryTextEndsTheRunNormally) {
    std::string binary;
    for (int round = 0; round < 40; ++round) {
        for (int b = 0; b < 256; ++b) binary += char((b * 7 + round) & 0xFF);
    }
    const RunResult r = View(binary, {}, {}, 8, {"--log", "log.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kCredits);
    EXPECT_TRUE(Holds(LogOf(dir), "heap: 17 requests, 0 blocks (0 bytes) still held"));
}

// Two keys waiting together move the text on two successive passes, one step each.
TEST_F(Viewer, ReadsAtMostOneKeyAPass) {
    const std::vector<std::string> lines = NumberedLines(30);
    const RunResult r = View(CrLfFile(lines), {"10:Down", "10:Down"}, {11, 12, 13}, 20);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> bitmap = TextBitmap(parts.font, lines, lines.size());
    ExpectScreen(DumpAt(11), bitmap, 0);
    ExpectScreen(DumpAt(12), bitmap, kStep);
    ExpectScreen(DumpAt(13), bitmap, 2 * kStep);
}

// Lines past 78 characters run over the right edge into the row below; past 100 the reused
// positions of the line buffer keep the first character and the latest ones. Seven carriage
// returns make a bitmap of 362 rows, so the window's last 8 rows show the background alone.
TEST_F(Viewer, LongLinesFollowTheLineBufferRule) {
    struct Shape {
        size_t length;
        bool first;       // the line's first character is drawn
        size_t from, to;  // then characters from..to, counted from 1 (none when from > to)
    };
    const Shape shapes[] = {{78, true, 2, 78},    {79, true, 2, 79}, {100, true, 2, 100},
                            {101, false, 2, 1},   {102, true, 2, 1}, {103, true, 103, 103},
                            {200, true, 103, 200}};
    std::string text;
    std::vector<std::string> drawn;
    for (size_t l = 0; l < std::size(shapes); ++l) {
        std::string line;
        for (size_t i = 0; i < shapes[l].length; ++i)
            line += char(0x21 + (i * 37 + l * 11) % 200);  // never 0, LF or CR; upper half too
        text += line + "\r\n";
        const Shape& s = shapes[l];
        std::string d = s.first ? line.substr(0, 1) : "";
        if (s.from <= s.to) d += line.substr(s.from - 1, s.to - s.from + 1);
        drawn.push_back(d);
    }
    const RunResult r = View(text, {}, {5}, 8);
    ASSERT_EQ(r.status, 0) << r.err;
    ExpectScreen(DumpAt(5), TextBitmap(parts.font, drawn, std::size(shapes)), 0);
}

// Each text is drawn by the line rules, and the run ends with the credits and nothing left on
// the heap.
TEST_F(Viewer, DrawsWhatEachLineHoldsAndNothingOutsideTheBitmap) {
    std::string overfull;
    std::vector<std::string> overfullDrawn;
    for (int i = 0; i < 20; ++i) {
        // Bare line feeds: nothing reserves rows, and the bitmap's 250 rows hold lines 0 to 14
        // and the top of line 15; each line is long enough to reach into the row below.
        std::string line = "Line " + std::to_string(100 + i) + " ";
        while (line.size() < 90) line += char('a' + line.size() % 26);
        overfull += line + "!\n";
        overfullDrawn.push_back(line);
    }
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> drawn;
        size_t returns;
    };
    const Case cases[] = {
        {"bare line feeds lose each line's last character",
         "Hello\nWorld!\n\nx\ntail without a line feed",
         {"Hell", "World", "", ""},
         0},
        {"a zero byte hides the rest of its line",
         std::string("ab\0cd\r\nef\r\n", 11),
         {"ab", "ef"},
         2},
        {"a carriage return inside a line is glyph 0Dh", "ab\rcd\r\n", {"ab\rcd"}, 2},
        {"line feeds at position 0", "\n\nab\r\n", {"", "", "ab"}, 1},
        {"more line feeds than the bitmap has rows for", overfull, overfullDrawn, 0},
        // Texts of no usual shape. Only line feeds end lines, so a text without them draws
        // nothing; every carriage return reserves 16 rows.
        {"empty", "", {}, 0},
        {"only carriage returns", std::string(3000, '\r'), {}, 3000},
        {"only line feeds", std::string(3000, '\n'), {}, 0},
        {"no carriage return", "Hello\nWorld\n", {"Hell", "Worl"}, 0},
        {"one huge line", std::string(1 << 20, 'W'), {}, 0},
        {"one huge line ending in CR LF",
         std::string(5000, 'a') + "\r\n",
         {"a" + std::string(5000 % 101 - 1, 'a')},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = View(c.text, {}, {5}, 8, {"--log", "log.txt"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kCredits);
        EXPECT_TRUE(Holds(LogOf(dir), "heap: 17 requests, 0 blocks (0 bytes) still held"));
        ExpectScreen(DumpAt(5), TextBitmap(parts.font, c.drawn, c.returns), 0);
    }
}

// Lines from 4,096 on lie below 16-bit row numbers: they are drawn at their own rows, not over
// the first lines. 2,040 Downs go as far as the bound allows, 2,038 steps.
TEST_F(Viewer, LinesPastRow65536KeepTheirPlace) {
    const std::vector<std::string> lines = NumberedLines(4100);
    std::vector<std::string> keys;
    for (int i = 0; i < 2040; ++i) keys.push_back(std::to_string(5 + i) + ":Down");
    const RunResult r = View(CrLfFile(lines), keys, {4}, 2060, {"--last-dump", "last"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<uint8_t> bitmap = TextBitmap(parts.font, lines, lines.size());
    ExpectScreen(DumpAt(4), bitmap, 0);
    ExpectScreen(ReadDump(dir / "last"), bitmap, 2038 * kStep);
}

// Without the text bitmap: the viewer's text buffer, text mode, the font and both off-screen
// buffers go, in that order, then message (3) and status 5; nothing is left held.
TEST_F(Viewer, RefusedTextBitmapEndsWithStatusFive) {
    const std::string text = CrLfFile(NumberedLines(3));
    const RunResult r = View(text, {}, {}, 8, {"--refuse-alloc", "17", "--log", "/dev/stdout"});
    EXPECT_EQ(r.status, 5);
    const std::string infoFreed =
        "heap: block of " + std::to_string(text.size() + 100) + " bytes freed";
    const size_t positions[] = {r.out.find(infoFreed),
                                r.out.find("mode: 0003h set"),
                                r.out.find("heap: block of 4106 bytes freed"),
                                r.out.find("heap: block of 307300 bytes freed"),
                                r.out.rfind("heap: block of 307300 bytes freed"),
                                r.out.find(kNoBitmap)};
    for (size_t i = 0; i < std::size(positions); ++i) {
        ASSERT_NE(positions[i], std::string::npos) << i;
        if (i > 0) {
            EXPECT_LT(positions[i - 1], positions[i]) << i;
        }
    }
    EXPECT_TRUE(Holds(r.out, "heap: 17 requests, 0 blocks (0 bytes) still held"));

    const RunResult quiet = View(text, {}, {}, 8, {"--refuse-alloc", "17"});
    EXPECT_EQ(quiet.status, 5);
    EXPECT_EQ(quiet.out, kNoBitmap);
}

// The PC has 64 MB of extended memory unless told otherwise, and the heap no more: a text of
// carriage returns whose bitmap fits beside what the heap holds then runs, one more is refused
// with message (3) and status 5, and so is the largest count textSize can hold (2.1 GB).
TEST_F(Viewer, TextBitmapFitsThePcsMemoryOrEndsWithStatusFive) {
    // Held when the bitmap is asked for: the font buffer, both pictures, the text and its 100
    // spare bytes; the bitmap of N carriage returns is 10,240 N + 160,000 bytes.
    const auto largestThatFits = [](size_t megabytes) {
        return (megabytes * 1024 * 1024 - 4106 - 2 * 307300 - 100 - 160000) / (10240 + 1);
    };
    struct Case {
        const char* name;
        size_t returns;
        std::vector<std::string> options;
        bool fits;
    };
    const Case cases[] = {
        {"64 MB, the largest text that fits", largestThatFits(64), {}, true},
        {"64 MB, one carriage return more", largestThatFits(64) + 1, {}, false},
        {"64 MB, the most carriage returns textSize holds", 209715, {}, false},
        {"2 MB, the largest text that fits", largestThatFits(2), {"--memory", "2"}, true},
        {"2 MB, one carriage return more", largestThatFits(2) + 1, {"--memory", "2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = {"--log", "log.txt"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const RunResult r = View(std::string(c.returns, '\r'), {}, {}, 8, options);
        EXPECT_EQ(r.status, c.fits ? 0 : 5) << r.err;
        EXPECT_EQ(r.out, c.fits ? kCredits : kNoBitmap);
        const std::string bitmap = std::to_string(10240 * c.returns + 160000) + " bytes";
        EXPECT_TRUE(Holds(LogOf(dir),
                          "heap: request 17 of " + bitmap + (c.fits ? " granted" : " refused")));
        EXPECT_TRUE(Holds(LogOf(dir), "heap: 17 requests, 0 blocks (0 bytes) still held"));
    }
}

// 209,716 carriage returns would overflow the bitmap's size: refused like a bitmap the heap
// cannot give, without asking it. One fewer is asked for, 2,147,641,600 bytes.
TEST_F(Viewer, TooManyCarriageReturnsAreRefusedBeforeTheSizeOverflows) {
    const std::vector<std::string> logged = {"--log", "log.txt", "--heap", "3000000"};
    RunResult r = View(std::string(209716, '\r'), {}, {}, 8, logged);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, kNoBitmap);
    EXPECT_TRUE(Holds(LogOf(dir), "heap: 16 requests, 0 blocks (0 bytes) still held"));

    r = View(std::string(209715, '\r'), {}, {}, 8, logged);
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, kNoBitmap);
    EXPECT_TRUE(Holds(LogOf(dir), "heap: request 17 of 2147641600 bytes refused"));
}

// A file whose size and 100 spare bytes do not fit a signed 32-bit size is treated as missing;
// one byte less is asked for. The files are sparse, so they cost no disk.
TEST_F(Viewer, InfoFileTooLargeIsTreatedAsMissing) {
    const std::vector<std::string> logged = {"--log", "log.txt", "--heap", "3000000"};
    struct Case {
        uintmax_t size;
        const char* logLine;
    };
    const Case cases[] = {{2147483548u, "heap: 15 requests, 0 blocks (0 bytes) still held"},
                          {2147483547u, "heap: request 16 of 2147483647 bytes refused"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        testsupport::WriteFile(dir / "qv7_inf.dat", std::string());
        std::filesystem::resize_file(dir / "qv7_inf.dat", c.size);
        std::vector<std::string> args = {"--keys", "0:Space", "--max-retraces", "100"};
        args.insert(args.end(), logged.begin(), logged.end());
        const RunResult r = Headless(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kCredits);
        EXPECT_TRUE(Holds(LogOf(dir), c.logLine));
    }
}

TEST_F(Viewer, MissingInfoFileEndsTheRunNormally) {
    const RunResult r = Headless({"--keys", "0:Space", "--log", "log.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kCredits);
    EXPECT_TRUE(Holds(LogOf(dir), "heap: 15 requests, 0 blocks (0 bytes) still held"));
}

// After Esc: the viewer's two buffers go, then text mode returns and the font and both
// off-screen buffers are released before the credits, which are all that is written.
TEST_F(Viewer, EscEndsTheRunWithEverythingReleasedBeforeTheCredits) {
    const std::string text = CrLfFile(NumberedLines(12));
    const RunResult r = View(text, {"6:Down"}, {}, 10, {"--log", "/dev/stdout"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string infoFreed =
        "heap: block of " + std::to_string(text.size() + 100) + " bytes freed";
    const std::string bitmapFreed =
        "heap: block of " + std::to_string(12 * 10240 + 160000) + " bytes freed";
    const size_t positions[] = {r.out.find(infoFreed),
                                r.out.find(bitmapFreed),
                                r.out.find("mode: 0003h set"),
                                r.out.find("heap: block of 4106 bytes freed"),
                                r.out.find("heap: block of 307300 bytes freed"),
                                r.out.rfind("heap: block of 307300 bytes freed"),
                                r.out.find(kCredits)};
    for (size_t i = 0; i < std::size(positions); ++i) {
        ASSERT_NE(positions[i], std::string::npos) << i;
        if (i > 0) {
            EXPECT_LT(positions[i - 1], positions[i]) << i;
        }
    }
    EXPECT_TRUE(Holds(r.out, "heap: 17 requests, 0 blocks (0 bytes) still held"));

    const RunResult quiet = View(text, {"6:Down"}, {}, 10);
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, kCredits);
}

// A whole run, intro frames, keys and Esc, under Valgrind: no invalid access, no use of
// uninitialised memory, no leak, and the machine's heap empty at the end. The text has every
// edge of the bitmap: a line feed first, long lines, three carriage returns (the window reaches
// past the bitmap's end) and more bare line feeds than the bitmap has rows for.
TEST_F(Viewer, WholeRunUnderValgrindIsCleanAndFreesEverything) {
#ifdef QV7_TESTS_SANITIZED
    GTEST_SKIP() << "the suite is built with sanitizers";
#else
    if (const std::string missing = testsupport::MissingTools({"valgrind"}); !missing.empty())
        GTEST_SKIP() << missing << " is not installed";
    const std::string valgrind = testsupport::FindInPath("valgrind");

    std::string text = "\n";
    for (int i = 0; i < 3; ++i) text += std::string(150, char('A' + i)) + "\r\n";
    for (int i = 0; i < 30; ++i) text += std::string(90, char('a' + i % 26)) + "\n";
    testsupport::WriteFile(dir / "qv7_inf.dat", text);
    const RunResult r = testsupport::Run(
        {valgrind, "--error-exitcode=99", "--leak-check=full", testsupport::HeadlessPath(),
         "--keys", "8:Space,20:Down,24:PgDn,28:Up,32:Esc", "--log", "log.txt"},
        dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kCredits);
    EXPECT_TRUE(Holds(LogOf(dir), "heap: 17 requests, 0 blocks (0 bytes) still held"));
#endif
}
