// qv7pack text: what editors save (UTF-8 with or without a byte-order mark, LF, tabs, curly
// quotes; UTF-16, Windows-1252, ISO 8859 or code page 437) made into the info text the viewer
// shows; check on texts in other encodings.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "golden_reports.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

const std::string kEnd = "\r\n\r\n";  // the two empty lines the viewer needs after the last

std::string AsString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

testsupport::RunResult Convert(const TempDir& dir, const std::string& text,
                               std::vector<std::string> extra = {}) {
    testsupport::WriteFile(dir / "in.txt", text);
    std::vector<std::string> args{"text", "in.txt", "-o", "qv7_inf.dat"};
    args.insert(args.end(), extra.begin(), extra.end());
    return Pack(args, dir.path());
}

TEST(Qv7packText, EveryCharacterBecomesItsCp437Byte) {
    struct Case {
        const char* name;
        std::string in;
        std::string out;       // the file written
        std::string unformed;  // the characters a warning names, with where they are
    };
    const Case cases[] = {
        {"accents, LF", "Caf\u00e9 na\u00efve \u00c4\u00f1\u00e5\n",
         "Caf\x82 na\x8Bve \x8E\xA4\x86\r\n" + kEnd, ""},
        {"byte-order mark, curly quotes, dashes, ellipsis",
         "\xEF\xBB\xBF\u201cHi\u201d \u2013 it\u2019s \u2014 ok\u2026\r\n",
         "\"Hi\" - it's - ok...\r\n" + kEnd, ""},
        {"box drawing and blocks",
         "\u250c\u2500\u2510\n\u2502\u2592\u2502\n\u2514\u2500\u2518\u2588\n",
         "\xDA\xC4\xBF\r\n\xB3\xB1\xB3\r\n\xC0\xC4\xD9\xDB\r\n" + kEnd, ""},
        {"Greek, arrows, middle dot, square", "\u03b1\u03b2\u03c0 \u2192\u2191 \u00b7 \u25a0\n",
         "\xE0\xE1\xE3 \x1A\x18 \xFA \xFE\r\n" + kEnd, ""},
        {"tabs to 8 columns", "a\tb\n\tc\nabcdefgh\ti\n",
         "a       b\r\n        c\r\nabcdefgh        i\r\n" + kEnd, ""},
        {"a combining accent and letters the code page lacks",
         "e\u0301t\u00e9 \u00c3\u0142\u0160\u0153\n", "\x82t\x82 AlSoe\r\n" + kEnd, ""},
        {"an emoji has no form", "hi \U0001F600!\nok\n", "hi ?!\r\nok\r\n" + kEnd,
         "U+1F600 (line 1, column 4)"},
        {"a glyph whose code would end the line", "x\u25d9\u266a\n", "x??\r\n" + kEnd,
         "U+25D9 (line 1, column 2), U+266A (line 1, column 3)"},
        {"code page 437 in, bare CR and no end of line", "Caf\x82 f\x81r\r\xB0\xB1",
         "Caf\x82 f\x81r\r\n\xB0\xB1\r\n" + kEnd, ""},
        {"empty lines and spaces at the end", "x  \n\n\n\n", "x\r\n" + kEnd, ""},
    };
    std::string warnings;
    for (const Case& c : cases) {
        TempDir dir;
        const auto r = Convert(dir, c.in);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        if (c.unformed.empty())
            EXPECT_EQ(r.err, "") << c.name;
        else
            EXPECT_NE(r.err.find("written as '?': " + c.unformed + "\n"), std::string::npos)
                << c.name << ": " << r.err;
        EXPECT_EQ(AsString(ReadFile(dir / "qv7_inf.dat")), c.out) << c.name;
        warnings += golden::Case(c.name, r.err);
    }
    golden::ExpectReport("qv7pack_text_warnings", warnings);
}

// What other editors save: Windows-1252 ("ANSI") and code page 437 told by their bytes, UTF-16
// by its byte-order mark, and ISO 8859 named; each character as its code page 437 byte.
TEST(Qv7packText, EveryEditorsEncodingIsReadAsItIs) {
    struct Case {
        const char* name;
        std::string in;
        std::vector<std::string> from;
        std::string out;   // the file written
        std::string told;  // how the first line of standard output names the encoding
    };
    const Case cases[] = {
        {"Windows-1252",
         "S\xFC"
         "d und Gr\xFC\xDF"
         "e, \x93quoted\x94 \x96 5\x80\r\n",
         {},
         "S\x81"
         "d und Gr\x81\xE1"
         "e, \"quoted\" - 5EUR\r\n" +
             kEnd,
         "Windows-1252"},
        {"code page 437",
         "f\x81r sch\x94n \xC9\xCD\xBB\n",
         {},
         "f\x81r sch\x94n \xC9\xCD\xBB\r\n" + kEnd,
         "code page 437"},
        {"UTF-16 LE",
         std::string("\xFF\xFES\0\xFC\0d\0 \0\x3D\xD8\x00\xDE\r\0\n\0", 18),
         {},
         "S\x81"
         "d ?\r\n" +
             kEnd,
         "UTF-16 LE with a byte-order mark"},
        {"UTF-16 BE",
         std::string("\xFE\xFF\0S\0\xFC\0d\0\n", 10),
         {},
         "S\x81"
         "d\r\n" +
             kEnd,
         "UTF-16 BE with a byte-order mark"},
        {"ISO 8859-2",
         "\xA3\xF3"
         "d\xBC, Zak\xB3"
         "ad\n",
         {"--from", "iso-8859-2"},
         "L\xA2"
         "dz, Zaklad\r\n" +
             kEnd,
         "ISO 8859-2"},
        {"ISO 8859-15",
         "5\xA4 \xBD"
         "uvre\n",
         {"--from", "latin-9"},
         "5EUR oeuvre\r\n" + kEnd,
         "ISO 8859-15"},
        {"code page 437 named",
         "\xE9t\xE9\n",
         {"--from", "cp437"},
         "\xE9t\xE9\r\n" + kEnd,
         "code page 437"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = Convert(dir, c.in, c.from);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(AsString(ReadFile(dir / "qv7_inf.dat")), c.out);
        EXPECT_EQ(r.out.substr(0, r.out.find(',')), "in.txt: " + c.told);
    }
}

// A text that is no UTF-8 and whose bytes read in more than one code page is refused as a wrong
// command line, naming --from and the likeliest;
// a byte the named code page has no character for is refused with where it is.
TEST(Qv7packText, ATextOfUnsureEncodingIsRefusedNamingFrom) {
    struct Case {
        const char* name;
        std::string in;
        std::vector<std::string> from;
        int status;
        std::string fault;  // what the message says is wrong
    };
    const Case cases[] = {
        {"one byte alone",
         "\xE9\r\n",
         {},
         2,
         "not UTF-8, and its bytes do not tell which code page it is in; say it with --from (the "
         "likeliest: windows-1252, cp437 or cp850;"},
        {"two readings",
         "f\x81r Gr\xFC\xDF"
         "e\n",
         {},
         2,
         "not UTF-8, and its bytes do not tell which code page it is in; say it with --from (the "
         "likeliest: iso-8859-15, cp437 or cp850;"},
        {"a byte Windows-1252 lacks",
         "ok\nf\x81r\n",
         {"--from", "windows-1252"},
         1,
         "byte 81h at line 2, column 2 is no character of Windows-1252"},
        {"UTF-16 cut short",
         std::string("\xFF\xFEh\0i", 5),
         {},
         1,
         "not UTF-16 at line 1, column 2"},
    };
    std::string messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto r = Convert(dir, c.in, c.from);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.starts_with("qv7pack: in.txt: " + c.fault)) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "qv7_inf.dat"));
        messages += golden::Case(c.name, r.err);
    }
    golden::ExpectReport("qv7pack_text_unsure_encoding", messages);
}

// What was done is told: the encoding, the closest forms, the wrapped lines.
TEST(Qv7packText, TellsWhatItDid) {
    TempDir dir;
    const auto r = Convert(dir, "\xEF\xBB\xBF\u2018a\u2019 \u2018b\u2019\n\u2026\n");
    ASSERT_EQ(r.status, 0) << r.err;
    golden::ExpectReport("qv7pack_text_told", r.out);
    EXPECT_TRUE(r.out.starts_with("in.txt: UTF-8 with a byte-order mark, 2 lines\n")) << r.out;
    EXPECT_NE(r.out.find("U+2026 \u2026 as '...'"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir / "qv7_inf.dat").size(), 18u);
}

// A line longer than the viewer shows is wrapped at the last space that keeps 78 characters,
// a word longer than a line where it must; --no-wrap refuses and writes nothing.
TEST(Qv7packText, LongLinesAreWrappedAtAWordOrRefused) {
    const std::string words = std::string(70, 'a') + " bbbbbbbbbb cc";  // 84 characters
    const std::string word = std::string(100, 'x');
    const std::string text = "short\n" + words + "\n" + word + "\n";
    TempDir dir;
    const auto r = Convert(dir, text);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(AsString(ReadFile(dir / "qv7_inf.dat")),
              "short\r\n" + std::string(70, 'a') + "\r\nbbbbbbbbbb cc\r\n" + std::string(78, 'x') +
                  "\r\n" + std::string(22, 'x') + "\r\n" + kEnd);
    EXPECT_NE(r.out.find("wrapped at a word, longer than 78 characters: lines 2 (84 characters), "
                         "3 (100 characters)\n"),
              std::string::npos)
        << r.out;

    testsupport::WriteFile(dir / "qv7_inf.dat", std::string("old"));
    const auto refused = Convert(dir, text, {"--no-wrap"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("qv7pack: in.txt: longer than the 78 characters a line the viewer "
                               "shows: lines 2 (84 characters), 3 (100 characters);"),
              std::string::npos)
        << refused.err;
    golden::ExpectReport("qv7pack_text_no_wrap_refused", refused.err);
    EXPECT_EQ(AsString(ReadFile(dir / "qv7_inf.dat")), "old");

    // A line of exactly 78 characters stays whole.
    const auto fits = Convert(dir, std::string(78, 'y') + "\n", {"--no-wrap"});
    ASSERT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(AsString(ReadFile(dir / "qv7_inf.dat")), std::string(78, 'y') + "\r\n" + kEnd);
}

// A wrapped line goes on at its indentation (spaces or a tab), and a table row under the start of
// its last field; two spaces after a sentence make no table.
TEST(Qv7packText, AWrappedLineKeepsItsIndentationAndItsLastColumn) {
    std::string words;
    for (int i = 0; i < 16; ++i) words += " word";                   // 80 characters
    const std::string text = "  " + words.substr(1) + "\n" +         // indented by spaces
                             "\tlist" + words + "\n" +               // by a tab
                             "Fri 20:00\tConcert:" + words + "\n" +  // a table row
                             "Sat  10:00  Demos" + words + "\n" +    // columns lined up by hand
                             "End.  Then" + words + "\n";            // no table
    TempDir dir;
    const auto r = Convert(dir, text);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string word = " word";
    auto times = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += word;
        return s;
    };
    EXPECT_EQ(AsString(ReadFile(dir / "qv7_inf.dat")),
              "  " + times(15).substr(1) + "\r\n  word\r\n" + "        list" + times(13) +
                  "\r\n        word word word\r\n" + "Fri 20:00       Concert:" + times(10) +
                  "\r\n                " + times(6).substr(1) + "\r\n" + "Sat  10:00  Demos" +
                  times(12) + "\r\n            " + times(4).substr(1) + "\r\n" + "End.  Then" +
                  times(13) + "\r\n" + times(3).substr(1) + "\r\n" + kEnd);
}

// The farewell from UTF-8: code page 437 with CR LF, at most two lines of 78 characters, no
// control code's symbol; the program prints it in place of the credit lines.
TEST(Qv7packText, TheFarewellIsMadeFromUtf8AndPrintedAtTheEnd) {
    TempDir dir;
    testsupport::WriteFile(dir / "end.txt",
                           std::string("Tsch\u00fcss \u2014 \u263a\nSee you!\n\n"));
    const auto r = Pack({"text", "end.txt", "-o", "qv7_end.dat", "--farewell"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(AsString(ReadFile(dir / "qv7_end.dat")), "Tsch\x81ss - ?\r\nSee you!\r\n");
    EXPECT_NE(r.err.find("qv7pack: warning: end.txt: no form in code page 437 that the program "
                         "prints, written as '?': code 01h (line 1, a control code)"),
              std::string::npos)
        << r.err;
    testsupport::WriteFile(dir / "qv7_inv.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
    const auto run = testsupport::RunHeadless(dir, {"--keys", "5:Space,10:Esc"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Tsch\x81ss - ?\n\rSee you!\n\r");

    struct Refused {
        const char* name;
        std::string text;
        std::string fault;  // what the message says is wrong
    };
    const Refused refused[] = {
        {"three lines", "one\ntwo\nthree\n", "3 lines; the farewell has at most 2"},
        {"79 characters", std::string(79, 'x') + "\n",
         "longer than the 78 characters a farewell line has: line 1 (79 characters)"},
        {"blank", "\n \n", "no text in it"},
    };
    std::string messages = golden::Case("a control code", r.err);
    for (const Refused& c : refused) {
        testsupport::WriteFile(dir / "end.txt", c.text);
        const auto no = Pack({"text", "end.txt", "-o", "qv7_end.dat", "--farewell"}, dir.path());
        EXPECT_EQ(no.status, 1);
        EXPECT_TRUE(no.err.starts_with("qv7pack: end.txt: " + c.fault)) << no.err;
        EXPECT_EQ(AsString(ReadFile(dir / "qv7_end.dat")), "Tsch\x81ss - ?\r\nSee you!\r\n");
        messages += golden::Case(c.name, no.err);
    }
    golden::ExpectReport("qv7pack_text_farewell", messages);
}

// The converted text shows as meant, named as the code page 437 the viewer takes; the UTF-8 one
// is named as such, with the command, and so
// are Windows-1252 and UTF-16 texts.
TEST(Qv7packText, CheckNamesAUtf8TextAndTheCommand) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    ASSERT_EQ(Pack(BuildArgs(), dir.path()).status, 0);
    std::string text;
    for (int i = 0; i < 30; ++i) text += "\u2502 line " + std::to_string(i) + " \u00e9\n";
    testsupport::WriteFile(dir / "in.txt", text);
    const auto before = Pack({"check", "qv7_inv.dat", "in.txt"}, dir.path());
    EXPECT_EQ(before.status, 1);
    EXPECT_NE(before.out.find("in.txt: problem: the text is UTF-8: the viewer shows each byte as a "
                              "character of code page 437, so an accented letter shows as two "
                              "and a box-drawing character as three; convert it with qv7pack "
                              "text in.txt -o in.txt\n"),
              std::string::npos)
        << before.out;
    for (const auto& [bytes, title] :
         {std::make_pair(std::string("Gr\xFC\xDF"
                                     "e\r\n"),
                         std::string("Windows-1252 (told by its bytes: of the encodings "
                                     "editors commonly save, the one in which its 2 letters "
                                     "past ASCII read as one language's, with no control code "
                                     "or stray symbol (Windows-1250, ISO 8859-15, ISO 8859-2 "
                                     "and Windows-1257 give the same text))")),
          std::make_pair(std::string("\xFF\xFEh\0i\0\r\0\n\0", 10),
                         std::string("UTF-16 LE with a byte-order mark"))}) {
        testsupport::WriteFile(dir / "other.txt", bytes);
        const auto other = Pack({"check", "qv7_inv.dat", "other.txt"}, dir.path());
        EXPECT_NE(other.out.find("other.txt: problem: the text is " + title +
                                 ": the viewer shows each byte as a character of code page 437, "
                                 "so its letters past ASCII show as other characters; convert "
                                 "it with qv7pack text other.txt -o other.txt\n"),
                  std::string::npos)
            << other.out;
    }
    ASSERT_EQ(Pack({"text", "in.txt", "-o", "qv7_inf.dat"}, dir.path()).status, 0);
    const auto after = Pack({"check", "qv7_inv.dat", "qv7_inf.dat"}, dir.path());
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_NE(after.out.find("qv7_inf.dat: 384 bytes, 32 lines, scrolls 4 steps of two lines\n"
                             "qv7_inf.dat: taken as code page 437, as the viewer takes every "
                             "byte; its bytes tell no other encoding for certain\n"
                             "result: shows as meant\n"),
              std::string::npos)
        << after.out;
}

}  // namespace
}  // namespace qv7packtest
