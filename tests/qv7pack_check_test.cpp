// qv7pack check: damaged and cut archives, pictures other readers would take otherwise, and
// info texts that the viewer would draw otherwise than written.
#include <gtest/gtest.h>

#include <functional>

#include "format/data_format.h"
#include "golden_reports.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

// One archive built by the tool from the sample sources, for all tests of the suite.
class Qv7packCheck : public ::testing::Test {
  protected:
    // Building once saves a full run of the tool for each test. `good_` is set only after the
    // build has succeeded, because ASSERT_EQ leaves the function on failure.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        WriteSources(dir_->path(), SampleSources());
        const auto r = Pack(BuildArgs(), dir_->path());
        ASSERT_EQ(r.status, 0) << r.err;
        good_ = new Bytes(ReadFile(dir_->path() / "qv7_inv.dat"));
    }
    // Deleting null is harmless, so this also holds when set-up stopped before `good_` was made.
    static void TearDownTestSuite() {
        delete good_;
        delete dir_;
    }
    // Runs check on `archive` (and `info`, when given) in a fresh folder.
    static testsupport::RunResult Check(const Bytes& archive, const std::string* info = nullptr) {
        // A folder for each call keeps a text file written for one case from being seen by the
        // next.
        TempDir dir;
        testsupport::WriteFile(dir / "qv7_inv.dat", archive);
        std::vector<std::string> args{"check", "qv7_inv.dat"};
        // Null means no text is named on the command line. A pointer to an empty string is
        // different: an empty file is written and checked, which the "empty" info text case relies
        // on.
        if (info != nullptr) {
            testsupport::WriteFile(dir / "qv7_inf.dat", *info);
            args.push_back("qv7_inf.dat");
        }
        return Pack(args, dir.path());
    }
    // Shared by the whole suite, so tests treat the bytes as read-only: a test that damages the
    // archive works on its own copy.
    static TempDir* dir_;
    static Bytes* good_;
};
TempDir* Qv7packCheck::dir_ = nullptr;
Bytes* Qv7packCheck::good_ = nullptr;

// A flat picture written the way some writers do: a C0h run first, runs of 63 straight across
// the scan lines, and padding up to the marker.
Bytes LooseBackground() {
    Bytes block(128, 0);
    // A PCX header: version 5, run-length coding, 8 bits a pixel. The 16-bit fields are low byte
    // first, and the window's last column and row are stored, hence 639 and 479 for a 640x480
    // picture.
    block[0] = 0x0A, block[1] = 5, block[2] = 1, block[3] = 8;
    block[8] = 639 & 0xFF, block[9] = 639 >> 8, block[10] = 479 & 0xFF, block[11] = 479 >> 8;
    block[65] = 1, block[66] = 640 & 0xFF, block[67] = 640 >> 8, block[68] = 1;
    // The low six bits of a byte from C0h up are the run's count, so C0h is a run of none: its
    // value 7 draws no pixel. The report counts it as the 1 run of count 0.
    block.insert(block.end(), {0xC0, 7});
    // 307200 / 63 gives 4876 full runs, 307188 pixels. As 640 is no multiple of 63, runs straddle
    // row ends: of the 479 inner ends, 7 fall between two runs (every 63rd row), which leaves the
    // 472 crossings the report names.
    for (int i = 0; i < 640 * 480 / 63; ++i) block.insert(block.end(), {0xFF, 7});
    // The 12 pixels left over, as CCh 07h. The data now takes 2 + 9752 + 2 = 9756 bytes.
    block.insert(block.end(), {0xC0 | (640 * 480 % 63), 7});
    // Zeros up to where the marker must stand, 769 bytes before the block's end. With the header
    // 9884 bytes are in use, so 270618 - 9884 = 260734 bytes of padding follow the data.
    block.resize(qv7::kBackgroundBlockBytes - 769, 0);
    block.push_back(0x0C);
    // All 256 palette entries become the same grey. Text and background then have no contrast at
    // all, which is why the report finds 0.0% of the cells readable.
    block.resize(qv7::kBackgroundBlockBytes, 0x80);
    return block;
}

TEST_F(Qv7packCheck, CutArchiveStopsAtTheBlockTheProgramStopsAt) {
    Bytes cut = *good_;
    // The archive is 1006914 bytes with the background as its last block, starting at 735527.
    // Cutting at 1000000 leaves 264473 bytes of it and keeps the blocks before it whole.
    cut.resize(1000000);
    const auto r = Check(cut);
    EXPECT_EQ(r.status, 1);
    golden::ExpectReport("qv7pack_check_cut_archive", r.out);
    EXPECT_NE(r.out.find("\nbackground picture: problem: cut short: 264473 of 271387 bytes;"),
              std::string::npos)
        << r.out;
    // One problem is the file's short length, the other the cut background block.
    EXPECT_TRUE(r.out.ends_with("result: 2 problems, would not show as meant\n")) << r.out;
}

TEST_F(Qv7packCheck, DamageIsNamedBlockByBlock) {
    const uint32_t title = qv7::kTitleOffset;
    // The block ends in the marker byte and 768 bytes of palette. With 128 bytes of header in
    // front, 26663 - 769 - 128 = 25766 bytes remain for pixel data, the number that recurs in the
    // cases below.
    const uint32_t titleMarker = title + qv7::kTitleBlockBytes - 769;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        // 1 when the report names a problem, 0 when it has warnings only.
        int status;
        std::vector<std::string> lines;  // found in the output, whole or in part
    };
    // The lambdas that damage the title capture `title` and `titleMarker` by reference, so both
    // must outlive the table.
    const Case cases[] = {
        {"cut inside the font",
         [](Bytes& a) { a.resize(3000); },
         1,
         {"qv7_inv.dat: problem: 3000 bytes, 1003914 short of the 1006914 the program reads",
          "font: problem: cut short: 3000 of 4096 bytes; the program stops here with 'ERROR : "
          "qv7_inv.dat is damaged (font)...'",
          "result: 2 problems, would not show as meant"}},
        {"empty", [](Bytes& a) { a.clear(); }, 1, {"font: problem: cut short: 0 of 4096 bytes;"}},
        {"cut inside frame 6",
         [](Bytes& a) { a.resize(qv7::kFramesOffset + 6 * 64000 + 5); },
         1,
         {"frame 6: problem: cut short: 5 of 64000 bytes; the program stops here with 'ERROR : "
          "qv7_inv.dat is damaged (frame 6)...'"}},
        {"longer",
         [](Bytes& a) { a.resize(a.size() + 100, 0xAB); },
         0,
         {"qv7_inv.dat: 1007014 bytes",
          "qv7_inv.dat: warning: the last 100 bytes lie past the blocks and are never read",
          "result: shows as meant (1 warning)"}},
        {"marker",
         [&](Bytes& a) { a[titleMarker] = 0x00; },
         1,
         {"title picture: problem: the byte in front of the palette is 00h, not the marker 0Ch: "
          "the block is not a PCX file of exactly 26663 bytes"}},
        {"pixel data of literals only",
         [&](Bytes& a) { std::fill(a.begin() + title + 128, a.begin() + titleMarker, 0x21); },
         1,
         {"title picture: problem: the pixel data runs out at the marker after 25766 of 307200 "
          "pixels; the rest shows as colour 0"}},
        {"a run whose value is the marker, in data that runs out",
         [&](Bytes& a) {
             // 21h is below C0h and so stands for one pixel a byte. The last data byte becomes
             // C5h, a run of five that takes the marker as its value: 25765 + 5 = 25770 pixels,
             // still far from 307200.
             std::fill(a.begin() + title + 128, a.begin() + titleMarker, 0x21);
             a[titleMarker - 1] = 0xC5;
         },
         1,
         {"title picture: problem: the pixel data runs out at the marker after 25770 of"}},
        {"a last run whose value is the marker",
         [&](Bytes& a) {
             // 16,537 literals and 4,614 runs make 307,195 pixels, C5h the last five.
             auto at = std::fill_n(a.begin() + title + 128, 16537, 0x21);
             // 16537 literals and 4613 runs of 63 make 307156 pixels; the run of 39 brings them to
             // 307195. C5h then needs one more byte for its value and finds the marker there,
             // which completes 307200.
             for (int i = 0; i < 4613; ++i) *at++ = 0xFF, *at++ = 0x22;
             *at++ = 0xC0 | 39, *at++ = 0x22, *at++ = 0xC5;
             // Guards the arithmetic: the data must end right at the marker, 16537 + 2 * 4614 + 1
             // = 25766 bytes, or the last run would take its value from another byte. ASSERT_EQ
             // can stand here because the lambda returns nothing.
             ASSERT_EQ(uint32_t(at - a.begin()), titleMarker);
         },
         0,
         {"title picture: pixel data: 307200 pixels in 25766 bytes, the last run's value being "
          "the marker byte",
          "title picture: warning: the last run takes its value from the marker in front of the "
          "palette; the program draws it so, readers that stop at the marker do not"}},
        {"header",
         [&](Bytes& a) { a[title + 1] = 3, a[title + 66] = 320 & 0xFF, a[title + 67] = 1; },
         0,
         {"title picture: warning: header: version 3 (5 expected), bytes per line 320 (640 "
          "expected); the program reads no header field, other readers do"}},
        {"blank font",
         [](Bytes& a) { std::fill(a.begin(), a.begin() + 4096, 0); },
         1,
         {"font: 4096 bytes at 0, 0 glyphs drawn, 256 blank",
          "font: problem: every glyph is blank: no text shows"}},
        {"blank A and z",
         [](Bytes& a) {
             // A glyph is 16 bytes, stored in order of character code: 'A' (65) fills bytes 1040
             // to 1055. Blanking only some printable glyphs gives a warning, while the wholly
             // blank font above is a problem.
             std::fill(a.begin() + 'A' * 16, a.begin() + 'A' * 16 + 16, 0);
             std::fill(a.begin() + 'z' * 16, a.begin() + 'z' * 16 + 16, 0);
         },
         0,
         {"font: warning: blank glyphs for printable characters: Az"}},
        {"loose background",
         [](Bytes& a) {
             const Bytes loose = LooseBackground();
             // The loose block has exactly the size of the one it replaces, so the archive's
             // length stays right and only the background draws remarks.
             std::copy(loose.begin(), loose.end(), a.begin() + qv7::kBackgroundOffset);
         },
         0,
         {"background picture: pixel data: 307200 pixels in 9756 bytes",
          "background picture: warning: 260734 bytes between the pixel data and the marker; "
          "readers that take the palette right after the last pixel show wrong colours",
          "background picture: warning: 1 run of count 0 (C0h); the program skips them, other "
          "readers may not",
          "background picture: warning: 472 runs crossing the end of a scan line; the program "
          "draws them, some other readers do not",
          "background picture: text: 0.0% of the first screen's 1794 character cells read "
          "(glyph and background apart by 4.5:1), with the archive's font and full lines of "
          "text",
          "background picture: warning: only 0.0% of the first screen's character cells read, "
          "fewer than 95.0%: text over entry v shows entry 255 - v, and neighbouring entries "
          "give the letters other colours. Give the background as a true-colour picture and let "
          "qv7pack build make its palette (--text-colour auto: one text colour, the band's "
          "colours pushed away from it), or give every entry v used in rows 100 to 469 one light "
          "(or dark) entry 255 - v and keep those entries dark (or light)",
          "result: shows as meant (4 warnings)"}},
    };
    for (const Case& c : cases) {
        // Each case starts from the undamaged archive, so the damage of one never adds to the
        // next.
        Bytes archive = *good_;
        c.damage(archive);
        const auto r = Check(archive);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        // Lines are searched for one by one, so neither their order nor further lines in the
        // report matter here.
        for (const std::string& line : c.lines) {
            EXPECT_NE(r.out.find(line), std::string::npos)
                << c.name << ": no line\n  " << line << "\nin\n"
                << r.out;
        }
    }
}

// 32 CR LF lines: text of 30, two empty ones at the end.
std::string ThirtyLines() {
    std::string text;
    for (int i = 1; i <= 30; ++i) text += "Line " + std::to_string(i) + "\r\n";
    return text + "\r\n\r\n";
}

// `each` may hold line feeds of its own. With "a\n" a repetition is two lines, a bare one and an
// empty one ending in CR LF, so 12 repetitions make 24 lines of which the odd ones are bare.
std::string Lines(int n, const std::string& each = "Text") {
    std::string text;
    for (int i = 0; i < n; ++i) text += each + "\r\n";
    return text;
}

// The report on the info text: the lines from its first one on.
std::string InfoPart(const std::string& out) {
    const size_t at = out.find("qv7_inf.dat: ");
    // Cuts off the archive's part, so the golden reports hold only what concerns the text. Without
    // such a line the whole output is returned, which then shows up in the failure message.
    return at == std::string::npos ? out : out.substr(at);
}

TEST_F(Qv7packCheck, InfoTextAsTheViewerDrawsIt) {
    // Lengths on either side of the limits: 78 characters are drawn as written, 79 and 100 wrap,
    // and of 101 only parts are drawn.
    const std::string x78(78, 'x'), x79(79, 'x'), x100(100, 'x'), x101(101, 'x');
    struct Case {
        const char* name;
        std::string text;
        int status;
        std::string fact;  // in the report on the text
    };
    // The text with a zero byte is given its length, 15, because a string built from the literal
    // alone would end at that byte. Facts that close with a line feed also pin the end of the
    // line, so a longer list of line numbers would not match.
    const Case cases[] = {
        {"scrolling text", ThirtyLines(), 0, "32 lines, scrolls 4 steps of two lines\n"},
        {"short text", Lines(20), 0, "20 lines, does not scroll"},
        {"78 characters", x78 + "\r\n", 0, "1 line, does not scroll"},
        {"empty", "", 1, "problem: empty: no text shows"},
        {"25 lines", Lines(25), 1, "problem: lines 24 to 25 never shown whole"},
        {"30 lines", Lines(30), 1, "problem: line 30 never shown whole"},
        {"bare line feeds", "One\nTwo\r\nThree\n", 1,
         "bare line feed (no CR) lose their last character and reserve no rows: lines 1, 3\n"},
        {"79 and 100 characters", "a\r\n" + x79 + "\r\n" + x100 + "\r\n", 1,
         "wrap to the left, one pixel row lower: lines 2 (79 characters), 3 (100 characters)\n"},
        {"101 characters", x101 + "\r\n", 1,
         "only parts of them are drawn: line 1 (101 characters)\n"},
        {"tab, zero byte, inner CR", std::string("a\tb\r\nc\0d\r\ne\rf\r\n", 15), 1,
         "result: 3 problems"},
        {"no final line feed", "One\r\nTwo", 1,
         "the last 3 bytes come after the last line feed and are never drawn"},
        {"twelve bare lines", Lines(12, "a\n"), 1,
         "lines 1, 3, 5, 7, 9, 11, 13, 15, 17, 19 and 2 more\n"},
    };
    std::string reports;
    for (const Case& c : cases) {
        // The archive is good throughout, so a status of 1 can come only from the text.
        const auto r = Check(*good_, &c.text);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NE(InfoPart(r.out).find(c.fact), std::string::npos) << c.name << "\n" << r.out;
        reports += golden::Case(c.name, InfoPart(r.out));
    }
    golden::ExpectReport("qv7pack_check_info_text", reports);
}

// Characters the archive's font draws blank are named; the archive is the same either way.
TEST_F(Qv7packCheck, InfoTextCharactersWithBlankGlyphs) {
    Bytes archive = *good_;
    // Clears glyph 82h alone, bytes 2080 to 2095; the end is where glyph 83h starts.
    std::fill(archive.begin() + 0x82 * 16, archive.begin() + 0x83 * 16, 0);
    const std::string text = "Caf\x82 \x82t\x82\r\n";
    const auto r = Check(archive, &text);
    // Blank glyphs alone left the status at 0 in the damage cases; here the text uses one, which
    // makes it a problem.
    EXPECT_EQ(r.status, 1);
    golden::ExpectReport("qv7pack_check_blank_glyphs", InfoPart(r.out));
    EXPECT_NE(r.out.find("font are blank: 82h (line 1)\n"), std::string::npos) << r.out;
}

// Whether the text's bitmap fits the PC's heap, as the program finds it: texts of just as many
// carriage returns as fit, and one more, on the default PC and on one given with --memory; the
// headless host on the same PC is the judge.
TEST_F(Qv7packCheck, InfoTextJustWithinAndJustOverWhatThePcHolds) {
    struct Case {
        int returns;         // the text: "Line" lines, then the two empty ones
        const char* memory;  // --memory, or null for the default
        int status;          // the program's
        std::string report;  // check's line on memory, without the file's name
    };
    const std::string room64 =
        "room for at most 6473 lines ending in CR LF (--memory MB for another PC)";
    const std::string room2 =
        "room for at most 128 lines ending in CR LF (--memory MB for another PC)";
    const Case cases[] = {
        {6473, nullptr, 0,
         "on a PC of 64 MB the text and its bitmap take 67101156 of 67108864 bytes of heap with "
         "the pictures and the font, " +
             room64},
        {6474, nullptr, 5,
         "problem: the text's bitmap does not fit the heap of a PC of 64 MB: 67111402 bytes "
         "with the pictures and the font, of 67108864; " +
             room64 + "; the program stops with 'Not enough memory (3)'"},
        {128, "2", 0,
         "on a PC of 2 MB the text and its bitmap take 2090286 of 2097152 bytes of heap with the "
         "pictures and the font, " +
             room2},
        {129, "2", 5,
         "problem: the text's bitmap does not fit the heap of a PC of 2 MB: 2100532 bytes with "
         "the pictures and the font, of 2097152; " +
             room2 + "; the program stops with 'Not enough memory (3)'"},
    };
    TempDir dir;
    testsupport::WriteFile(dir / "qv7_inv.dat", *good_);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.returns) + " returns on " + (c.memory ? c.memory : "64"));
        std::string text;
        // Two returns are held back for the empty lines added on writing: 6473 becomes 6471 "Line"
        // lines and two empty ones.
        for (int i = 0; i < c.returns - 2; ++i) text += "Line\r\n";
        testsupport::WriteFile(dir / "qv7_inf.dat", text + "\r\n\r\n");
        std::vector<std::string> args = {"check", "qv7_inv.dat", "qv7_inf.dat"};
        // Kept apart from `args` so that check and the headless host get the same memory option.
        // When `memory` is null it stays empty and both use their defaults.
        std::vector<std::string> pc;
        if (c.memory) pc = {"--memory", c.memory};
        args.insert(args.end(), pc.begin(), pc.end());
        const auto r = Pack(args, dir.path());
        // check has one status for a problem, 1, whereas 5 is what the program itself ends with
        // when memory runs out.
        EXPECT_EQ(r.status, c.status == 0 ? 0 : 1);
        // The line feeds on both sides make this a match of the whole line, not of a part.
        EXPECT_NE(r.out.find("\nqv7_inf.dat: " + c.report + "\n"), std::string::npos) << r.out;
        // Added only after check has run, as the keys are meant for the headless host alone.
        pc.insert(pc.end(), {"--keys", "10:Space,40:Esc"});
        EXPECT_EQ(testsupport::RunHeadless(dir, pc).status, c.status);
    }
    // A text whose own bytes the PC cannot hold: the program skips the viewer.
    testsupport::WriteFile(dir / "qv7_inf.dat", std::string(2 << 20, 'x') + "\r\n\r\n\r\n");
    // The 2 << 20 letters already equal the whole heap of 2097152 bytes. With three CR LF the text
    // is 2097158 bytes, and the 2715964 reported include 618806 for the pictures and the font.
    const auto r = Pack({"check", "qv7_inv.dat", "qv7_inf.dat", "--memory", "2"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("qv7_inf.dat: problem: the text alone does not fit the heap of a PC of "
                         "2 MB (2715964 of 2097152 bytes with the pictures and the font): the "
                         "viewer is skipped and shows nothing\n"),
              std::string::npos)
        << r.out;
}

TEST_F(Qv7packCheck, UnreadableFilesAreNamed) {
    TempDir dir;
    const auto none = Pack({"check", "none.dat"}, dir.path());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_TRUE(none.err.starts_with("qv7pack: none.dat: cannot open: ")) << none.err;
    // From here on the archive can be read, so the next failure can only be about the text.
    testsupport::WriteFile(dir / "qv7_inv.dat", *good_);
    const auto noText = Pack({"check", "qv7_inv.dat", "qv7_inf.dat"}, dir.path());
    EXPECT_EQ(noText.status, 1);
    EXPECT_TRUE(noText.err.starts_with("qv7pack: qv7_inf.dat: cannot open: ")) << noText.err;
    // A folder does exist, so it gets wording of its own instead of "cannot open".
    const auto folder = Pack({"check", "."}, dir.path());
    EXPECT_EQ(folder.status, 1);
    EXPECT_TRUE(folder.err.starts_with("qv7pack: .: a folder")) << folder.err;
    // The prefixes tested above stop before the system's reason; the golden report holds the
    // messages in full.
    golden::ExpectReport("qv7pack_check_unreadable", golden::Case("no archive", none.err) +
                                                         golden::Case("no info text", noText.err) +
                                                         golden::Case("a folder", folder.err));
}

}  // namespace
}  // namespace qv7packtest
