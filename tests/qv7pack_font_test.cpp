// qv7pack and fonts: raw, PSF1 and PSF2 files, gzipped or not, with and without a Unicode
// table, all laid out in code page 437; missing characters named; damaged fonts refused.
#include <gtest/gtest.h>

#include <algorithm>

#include "golden_reports.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

constexpr int kJunk = -1;  // a glyph of no character of code page 437

const Bytes& Reference() {
    static const Bytes font = testsupport::SampleArchive().font;
    return font;
}

// The bitmaps of a font file: glyph g shows code order[g] of the reference font.
Bytes Glyphs(const std::vector<int>& order) {
    Bytes glyphs;
    for (int code : order) {
        for (int r = 0; r < 16; ++r) {
            glyphs.push_back(code == kJunk ? uint8_t(0xA5 ^ r) : Reference()[code * 16 + r]);
        }
    }
    return glyphs;
}

void PutLong(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void PutUtf8(Bytes& out, uint32_t u) {
    if (u < 0x80) {
        out.push_back(uint8_t(u));
    } else if (u < 0x800) {
        out.insert(out.end(), {uint8_t(0xC0 | u >> 6), uint8_t(0x80 | (u & 0x3F))});
    } else if (u < 0x10000) {
        out.insert(out.end(), {uint8_t(0xE0 | u >> 12), uint8_t(0x80 | (u >> 6 & 0x3F)),
                               uint8_t(0x80 | (u & 0x3F))});
    } else {
        out.insert(out.end(), {uint8_t(0xF0 | u >> 18), uint8_t(0x80 | (u >> 12 & 0x3F)),
                               uint8_t(0x80 | (u >> 6 & 0x3F)), uint8_t(0x80 | (u & 0x3F))});
    }
}

// Per glyph, the characters of its table entry: its code's character unless `characters`
// says otherwise.
using Table = std::vector<std::vector<uint32_t>>;
Table TableOf(const std::vector<int>& order) {
    Table table;
    for (int code : order) {
        table.push_back(code == kJunk ? std::vector<uint32_t>{}
                                      : std::vector<uint32_t>{kCp437[code]});
    }
    return table;
}

Bytes Psf1(const std::vector<int>& order, const Table* table) {
    Bytes out{0x36, 0x04, uint8_t((order.size() == 512 ? 1 : 0) | (table ? 2 : 0)), 16};
    const Bytes glyphs = Glyphs(order);
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    if (table == nullptr) return out;
    for (const auto& entry : *table) {
        for (uint32_t u : entry) out.insert(out.end(), {uint8_t(u), uint8_t(u >> 8)});
        out.insert(out.end(), {0xFF, 0xFF});
    }
    return out;
}

// A PSF2 font; `sequence` gives glyph 0 the sequence A + combining acute, which is no 'A'.
Bytes Psf2(const std::vector<int>& order, const Table* table, bool sequence = false,
           uint32_t height = 16) {
    Bytes out{0x72, 0xB5, 0x4A, 0x86};
    for (uint32_t v : {0u, 32u, table ? 1u : 0u, uint32_t(order.size()), height, height, 8u}) {
        PutLong(out, v);
    }
    const Bytes glyphs = Glyphs(order);
    out.insert(out.end(), glyphs.begin(), glyphs.end());
    if (table == nullptr) return out;
    for (size_t g = 0; g < table->size(); ++g) {
        for (uint32_t u : (*table)[g]) PutUtf8(out, u);
        if (sequence && g == 0) out.insert(out.end(), {0xFE, 'A', 0xCC, 0x81});
        out.push_back(0xFF);
    }
    return out;
}

Bytes Gzip(const Bytes& bytes) {
    TempDir dir;
    testsupport::WriteFile(dir / "f", bytes);
    const auto r = testsupport::Run({"/usr/bin/gzip", "-n", "f"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadFile(dir / "f.gz");
}

std::vector<int> InOrder(int n = 256) {
    std::vector<int> order;
    for (int i = 0; i < n; ++i) order.push_back(i < 256 ? i : kJunk);
    return order;
}

struct Built {
    testsupport::RunResult run;
    Bytes font;  // the archive's font block
};

Built BuildWithFont(const Bytes& file, const std::string& name = "font.psf") {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    testsupport::WriteFile(dir / name, file);
    std::vector<std::string> args = BuildArgs();
    args[4] = name;
    Built b{Pack(args, dir.path()), {}};
    if (b.run.status == 0) b.font = Block(ReadFile(dir / "qv7_inv.dat"), 0, 4096);
    return b;
}

TEST(Qv7packFont, EveryFormatGivesTheSameFont) {
    std::vector<int> reversed, shuffled, doubled(256, kJunk);
    for (int g = 0; g < 256; ++g) {
        reversed.push_back(255 - g);
        shuffled.push_back((g * 7 + 3) % 256);
        doubled.push_back(255 - g);
    }
    const Table reversedTable = TableOf(reversed), shuffledTable = TableOf(shuffled);
    const Table doubledTable = TableOf(doubled);
    const std::string table = "laid out in code page 437 through its Unicode table";
    struct Case {
        const char* name;
        Bytes file;
        std::string description;  // after "font: font.psf: "
        bool table = true;        // else a warning tells what that means
    };
    const Case cases[] = {
        {"raw", Reference(), "raw font"},
        {"raw, gzipped", Gzip(Reference()), "raw font, gzipped"},
        {"PSF1 in reverse through its table", Psf1(reversed, &reversedTable),
         "PSF1 font, " + table},
        {"PSF1 of 512 glyphs, the first 256 of no character", Psf1(doubled, &doubledTable),
         "PSF1 font, " + table},
        {"PSF1 gzipped", Gzip(Psf1(reversed, &reversedTable)), "PSF1 font, gzipped, " + table},
        {"PSF1 without a table", Psf1(InOrder(), nullptr),
         "PSF1 font without a Unicode table, its first 256 glyphs", false},
        {"PSF2 shuffled, with a sequence", Psf2(shuffled, &shuffledTable, true),
         "PSF2 font, " + table},
        {"PSF2 gzipped", Gzip(Psf2(shuffled, &shuffledTable)), "PSF2 font, gzipped, " + table},
        {"PSF2 of 300 glyphs without a table", Psf2(InOrder(300), nullptr),
         "PSF2 font without a Unicode table, its first 256 glyphs", false},
    };
    std::string warnings;
    for (const Case& c : cases) {
        const Built b = BuildWithFont(c.file);
        ASSERT_EQ(b.run.status, 0) << c.name << ": " << b.run.err;
        if (c.table)
            EXPECT_EQ(b.run.err, "") << c.name;
        else
            EXPECT_TRUE(b.run.err.starts_with("qv7pack: warning: font.psf: no Unicode table: "))
                << c.name << ": " << b.run.err;
        EXPECT_EQ(b.run.out.substr(0, b.run.out.find('\n')), "font: font.psf: " + c.description)
            << c.name;
        EXPECT_TRUE(b.font == Reference()) << c.name;
        warnings += golden::Case(c.name, b.run.err);
    }
    golden::ExpectReport("qv7pack_font_formats_warnings", warnings);
}

// Characters the table does not give are named and left blank; a character a font gives under
// another name (beta for sharp s) is found; code 0, which no string can draw, is not missed.
TEST(Qv7packFont, NamesTheCharactersItLacks) {
    Table table = TableOf(InOrder());
    table[0].clear();
    table[0x01].clear();
    table[0x7F].clear();
    table[0xE1] = {0x03B2};
    const Built b = BuildWithFont(Psf2(InOrder(), &table));
    ASSERT_EQ(b.run.status, 0) << b.run.err;
    EXPECT_NE(b.run.err.find("no glyph for 2 characters of code page 437, drawn blank "
                             "(--verbose names them)\n"),
              std::string::npos)
        << b.run.err;
    Bytes expected = Reference();
    for (int code : {0x00, 0x01, 0x7F}) std::fill_n(expected.begin() + code * 16, 16, 0);
    EXPECT_TRUE(b.font == expected);

    const Built few = BuildWithFont(Psf2(InOrder(100), nullptr));
    ASSERT_EQ(few.run.status, 0) << few.run.err;
    EXPECT_NE(few.run.err.find("only 100 glyphs; codes 64h to FFh are drawn blank\n"),
              std::string::npos)
        << few.run.err;
    golden::ExpectReport("qv7pack_font_missing_characters",
                         golden::Case("2 characters without a glyph", b.run.err) +
                             golden::Case("100 glyphs", few.run.err));
    expected = Reference();
    std::fill(expected.begin() + 100 * 16, expected.end(), 0);
    EXPECT_TRUE(few.font == expected);
}

// 8x14 and 8x8 glyphs are centred in the 16 rows of the program's cells, in every format.
TEST(Qv7packFont, SmallerGlyphsAreCentred) {
    // Glyph g of `height` rows: the first rows of the reference glyph g.
    auto glyphs = [](int height) {
        Bytes out;
        for (int g = 0; g < 256; ++g) {
            out.insert(out.end(), Reference().begin() + g * 16,
                       Reference().begin() + g * 16 + height);
        }
        return out;
    };
    auto centred = [](int height) {
        Bytes font(4096, 0);
        const int top = (16 - height) / 2;
        for (int g = 0; g < 256; ++g) {
            std::copy_n(Reference().begin() + g * 16, height, font.begin() + g * 16 + top);
        }
        return font;
    };
    const Table table = TableOf(InOrder());
    Bytes psf2of14{0x72, 0xB5, 0x4A, 0x86};
    for (uint32_t v : {0u, 32u, 1u, 256u, 14u, 14u, 8u}) PutLong(psf2of14, v);
    const Bytes glyphs14 = glyphs(14);
    psf2of14.insert(psf2of14.end(), glyphs14.begin(), glyphs14.end());
    for (int code = 0; code < 256; ++code) {
        PutUtf8(psf2of14, kCp437[code]);
        psf2of14.push_back(0xFF);
    }
    Bytes psf1of8{0x36, 0x04, 0, 8};
    const Bytes glyphs8 = glyphs(8);
    psf1of8.insert(psf1of8.end(), glyphs8.begin(), glyphs8.end());
    struct Case {
        const char* name;
        Bytes file;
        int height;
        std::string description;
        bool table;  // else a warning tells what that means
    };
    const Case cases[] = {
        {"PSF2 of 8x14 with a table", psf2of14, 14,
         "PSF2 font, laid out in code page 437 through its Unicode table; glyphs of 8x14, "
         "centred in the 16 rows",
         true},
        {"PSF1 of 8x8", psf1of8, 8,
         "PSF1 font without a Unicode table, its first 256 glyphs; glyphs of 8x8, centred in the "
         "16 rows",
         false},
        {"raw of 8x14", glyphs14, 14, "raw font; glyphs of 8x14, centred in the 16 rows", true},
    };
    std::string warnings;
    for (const Case& c : cases) {
        const Built b = BuildWithFont(c.file);
        ASSERT_EQ(b.run.status, 0) << c.name << ": " << b.run.err;
        if (c.table)
            EXPECT_EQ(b.run.err, "") << c.name;
        else
            EXPECT_TRUE(b.run.err.starts_with("qv7pack: warning: font.psf: no Unicode table: "))
                << c.name << ": " << b.run.err;
        EXPECT_EQ(b.run.out.substr(0, b.run.out.find('\n')), "font: font.psf: " + c.description)
            << c.name;
        EXPECT_TRUE(b.font == centred(c.height)) << c.name;
        warnings += golden::Case(c.name, b.run.err);
    }
    golden::ExpectReport("qv7pack_font_smaller_glyphs_warnings", warnings);
}

TEST(Qv7packFont, DamagedFontsAreRefused) {
    const Table table = TableOf(InOrder());
    const Bytes psf1 = Psf1(InOrder(), &table);
    Bytes badUtf8 = Psf2(InOrder(), &table);
    // The entry of 'A' becomes C3h FFh: a two-byte character cut by the end of the entry.
    const uint8_t entryOfA[] = {0xFF, 'A', 0xFF};
    *(std::search(badUtf8.begin() + 32 + 4096, badUtf8.end(), entryOfA, entryOfA + 3) + 1) = 0xC3;
    Bytes huge = Psf2(InOrder(), nullptr);
    huge[16] = huge[17] = huge[18] = huge[19] = 0xFF;  // 4294967295 glyphs
    // Headers that lie: a PSF2 header size past the file or short of its own 32 bytes, 32
    // bytes a glyph, a table flag with no table; a PSF1 of 512 glyphs holding 256.
    const auto psf2Field = [](uint32_t at, uint32_t value, bool withTable) {
        const Table t = TableOf(InOrder());
        Bytes f = Psf2(InOrder(), withTable ? &t : nullptr);
        for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(value >> (8 * i));
        return f;
    };
    Bytes psf1Of512 = psf1;
    psf1Of512[2] |= 1;
    Bytes garbledGzip = Gzip(psf1);
    for (size_t i = 20; i < 60; ++i) garbledGzip[i] ^= 0x5A;
    const Bytes gz = Gzip(psf1);
    struct Case {
        const char* name;
        Bytes file;
        std::string fault;  // what the message says is wrong
    };
    const Case cases[] = {
        {"PSF1 header cut", {0x36, 0x04, 0x02}, "damaged font (header cut short)"},
        {"PSF1 glyphs cut", Bytes(psf1.begin(), psf1.begin() + 3000),
         "damaged font (256 glyphs announced, the file ends before them)"},
        {"PSF1 table cut", Bytes(psf1.begin(), psf1.end() - 3),
         "damaged font (Unicode table cut short)"},
        {"PSF1 of 8x12",
         [] {
             Bytes f{0x36, 0x04, 0, 12};
             f.resize(4 + 256 * 12);
             return f;
         }(),
         "glyphs of 8x12 pixels"},
        {"PSF1 of 8x14 cut",
         [] {
             Bytes f{0x36, 0x04, 0, 14};
             f.resize(4 + 256 * 14 - 1, 0x55);
             return f;
         }(),
         "damaged font (256 glyphs announced, the file ends before them)"},
        {"all glyphs blank", Bytes(4096, 0), "every glyph is blank"},
        {"PSF2 bad UTF-8", badUtf8, "damaged font (bad UTF-8 in its Unicode table)"},
        {"PSF2 of too many glyphs", huge,
         "damaged font (4294967295 glyphs announced, the file ends before them)"},
        {"PSF2 header size past the file", psf2Field(8, 0xFFFFFFF0, false),
         "damaged font (256 glyphs announced, the file ends before them)"},
        {"PSF2 header size below a header", psf2Field(8, 4, false),
         "damaged font (256 glyphs announced, the file ends before them)"},
        {"PSF2 of 32 bytes a glyph", psf2Field(20, 32, false),
         "damaged font (32 bytes per 8x16 glyph)"},
        {"PSF2 table flag without a table", psf2Field(12, 1, false),
         "damaged font (Unicode table cut short)"},
        {"PSF1 of 512 glyphs holding 256", psf1Of512,
         "damaged font (512 glyphs announced, the file ends before them)"},
        {"gzip cut", Bytes(gz.begin(), gz.begin() + gz.size() / 2), "gzip data cut short"},
        {"gzip garbled", garbledGzip, "damaged gzip data"},
        {"neither", Bytes(5000, 0x20), "not a font: neither PSF1 nor PSF2"},
    };
    std::string messages;
    for (const Case& c : cases) {
        const Built b = BuildWithFont(c.file);
        EXPECT_EQ(b.run.status, 1) << c.name;
        EXPECT_EQ(b.run.out, "") << c.name;
        EXPECT_TRUE(b.run.err.starts_with("qv7pack: font.psf: " + c.fault)) << b.run.err;
        messages += golden::Case(c.name, b.run.err);
    }
    golden::ExpectReport("qv7pack_font_damaged", messages);
}

// The text's own letters: characters code page 437 lacks and the font has are laid into codes
// the text leaves free, and the viewer shows exactly the font's glyphs for them.
TEST(Qv7packFont, TheTextsOwnLettersShowAsTheFontDrawsThem) {
    // Glyphs 256 to 262 hold the characters code page 437 lacks, with the bitmaps of the
    // reference font's codes F0h to F6h (which are also at their own codes).
    const std::vector<uint32_t> own = {0x0141, 0x017C, 0x0105, 0x0119, 0x20AC, 0x201C, 0x201D};
    std::vector<int> order = InOrder();
    Table table = TableOf(order);
    for (size_t k = 0; k < own.size(); ++k) {
        order.push_back(0xF0 + int(k));
        table.push_back({own[k]});
    }
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    testsupport::WriteFile(dir / "font.psf", Psf2(order, &table));
    testsupport::WriteFile(dir / "info.txt",
                           std::string("\u0141\u017c\u0105\u0119 \u20ac \u201cS\u00fcd\u201d\n"));
    std::vector<std::string> args = BuildArgs("party/qv7_inv.dat");
    args[4] = "font.psf";
    args.insert(args.end(), {"--text", "info.txt"});
    fs::create_directory(dir / "party");
    const auto r = Pack(args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("info.txt: UTF-8, 1 lines\n"
                         "the font's own glyphs for characters code page 437 does not have, laid "
                         "into codes the text leaves free: U+0141 \u0141 at 01h, U+017C \u017c at "
                         "02h, U+0105 \u0105 at 03h, U+0119 \u0119 at 04h, U+20AC \u20ac at 05h, "
                         "U+201C \u201c at 06h, U+201D \u201d at 07h\n"
                         "wrote party/qv7_inf.dat: 1 lines"),
              std::string::npos)
        << r.out;
    // The text as written: its own letters at their codes, the rest in code page 437.
    const std::string file =
        "\x01\x02\x03\x04 \x05 \x06S\x81"
        "d\x07\r\n\r\n\r\n";
    EXPECT_EQ(ReadFile(dir / "party/qv7_inf.dat"), Bytes(file.begin(), file.end()));

    // The viewer's first line: its pixels differ from the background without text exactly where
    // the glyphs drawn are set, own letters and code page 437 alike.
    const fs::path party = dir / "party";
    const auto viewer = [&](const std::string& name) {
        const auto run = testsupport::Run(
            {testsupport::HeadlessPath(), "--keys", "30:Space,90:Esc", "--dump", "70:" + name},
            party);
        EXPECT_EQ(run.status, 0) << run.err;
        return ReadFile(party / name);
    };
    const Bytes withText = viewer("text.dump");
    testsupport::WriteFile(party / "qv7_inf.dat", std::string("\r\n\r\n"));
    const Bytes without = viewer("blank.dump");
    ASSERT_EQ(withText.size(), without.size());
    const Bytes archiveFont = Block(ReadFile(party / "qv7_inv.dat"), 0, 4096);
    const std::vector<int> codes = {1, 2, 3, 4, ' ', 5, ' ', 6, 'S', 0x81, 'd', 7};
    for (size_t i = 0; i < codes.size(); ++i) {
        // Code c shows the reference font's glyph c, or for the own letters at 01h to 07h its
        // glyphs F0h to F6h.
        const int c = codes[i];
        const int glyph = c >= 1 && c <= 7 ? 0xF0 + c - 1 : c;
        for (int r = 0; r < 16; ++r) {
            uint8_t shown = 0;
            for (int b = 0; b < 8; ++b) {
                const size_t at = size_t(100 + r) * 640 + 11 + 8 * i + size_t(7 - b);
                if (withText[at] != without[at]) shown |= uint8_t(1 << b);
            }
            ASSERT_EQ(shown, Reference()[size_t(glyph) * 16 + size_t(r)])
                << "character " << i << ", row " << r;
            ASSERT_EQ(archiveFont[size_t(c) * 16 + size_t(r)], shown);
        }
    }
}

// The palette block records the letters laid and their codes, which check names and unpack
// writes into font.psf's table, so that its font and text build the same blocks again. A
// palette block given for them is refused unless it is that record.
TEST(Qv7packFont, TheLaidLettersAreRecordedInThePaletteBlock) {
    std::vector<int> order = InOrder();
    Table table = TableOf(order);
    for (const uint32_t c : {0x0142u, 0x015Bu, 0x1D11Eu}) {  // beyond 16 bits too
        order.push_back(0xF0 + int(table.size() - 256));
        table.push_back({c});
    }
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    testsupport::WriteFile(dir / "font.psf", Psf2(order, &table));
    testsupport::WriteFile(dir / "info.txt", std::string("\u0142 \u015b \U0001d11e\n"));
    std::vector<std::string> args = BuildArgs();
    args[4] = "font.psf";
    args.insert(args.end(), {"--text", "info.txt"});
    const auto built = Pack(args, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_NE(built.out.find("palette block: the record of 3 letters laid into free codes, by "
                             "which readers other than the viewer decode the info text\n"),
              std::string::npos)
        << built.out;
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    Bytes record(768, 0);
    const Bytes head = {'L',  'E',  'T',  'T',  'E',  'R',  'S',  3,    0x01, 0x42,
                        0x01, 0x00, 0x02, 0x5B, 0x01, 0x00, 0x03, 0x1E, 0xD1, 0x01};
    std::copy(head.begin(), head.end(), record.begin());
    ASSERT_EQ(Block(archive, 4096, 768), record);

    const auto checked = Pack({"check", "qv7_inv.dat", "qv7_inf.dat"}, dir.path());
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    EXPECT_NE(checked.out.find("palette block: 768 bytes at 4096, never shown\n"
                               "palette block: the record of 3 letters laid into free codes, by "
                               "which readers other than the viewer decode the info text: U+0142 "
                               "\u0142 at 01h, U+015B \u015b at 02h, U+1D11E \U0001d11e at 03h\n"),
              std::string::npos)
        << checked.out;

    const auto unpacked = Pack({"unpack", "qv7_inv.dat", "out"}, dir.path());
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    golden::ExpectReport("qv7pack_font_laid_letters_unpack", unpacked.out);
    EXPECT_NE(unpacked.out.find("font.psf (its Unicode table naming the 3 letters"),
              std::string::npos)
        << unpacked.out;
    std::vector<std::string> again = args;
    again[2] = "again.dat";
    again[4] = "out/font.psf";
    again.insert(again.end(), {"--text-out", "again_inf.dat"});
    const auto rebuilt = Pack(again, dir.path());
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    const Bytes second = ReadFile(dir / "again.dat");
    EXPECT_EQ(Block(second, 0, 4096), Block(archive, 0, 4096)) << "font";
    EXPECT_EQ(Block(second, 4096, 768), record) << "palette block";
    EXPECT_EQ(ReadFile(dir / "again_inf.dat"), ReadFile(dir / "qv7_inf.dat"));

    // A palette block given: the record itself, or refused.
    testsupport::WriteFile(dir / "record.bin", record);
    testsupport::WriteFile(dir / "other.bin", Bytes(768, 7));
    for (const char* given : {"record.bin", "other.bin"}) {
        std::vector<std::string> withBlock = args;
        withBlock[2] = "given.dat";
        withBlock.insert(withBlock.end(),
                         {"--text-out", "given_inf.dat", "--palette-block", given});
        const auto r = Pack(withBlock, dir.path());
        if (std::string(given) == "record.bin") {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_NE(r.out.find("palette block: record.bin\n"), std::string::npos) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.err.starts_with("qv7pack: other.bin: the palette block holds the record"))
            << r.err;
        golden::ExpectReport("qv7pack_font_palette_block_refused", r.err);
    }

    // A damaged record: its whole entries are named, the rest told.
    Bytes damaged = archive;
    damaged[4096 + 8 + 4 + 3] = 0x11;  // the second letter past U+10FFFF
    testsupport::WriteFile(dir / "damaged.dat", damaged);
    const auto warned = Pack({"check", "damaged.dat"}, dir.path());
    EXPECT_EQ(warned.status, 0) << warned.err;
    EXPECT_NE(warned.out.find("the record of 2 letters laid into free codes, by which readers "
                              "other than the viewer decode the info text: U+0142 \u0142 at 01h, "
                              "U+1D11E \U0001d11e at 03h\n"),
              std::string::npos)
        << warned.out;
    EXPECT_NE(warned.out.find("the record counts 3 letters, of which 1 lie past the block's end "
                              "or name no letter; the web page decodes their codes as code page "
                              "437"),
              std::string::npos)
        << warned.out;
}

// More different characters than free codes is refused, naming the first that does not fit;
// a font without a Unicode table is laid out through the code page it is said to be in.
TEST(Qv7packFont, TooManyOwnLettersAreRefusedAndALayoutCanBeGiven) {
    std::vector<int> order = InOrder();
    Table table = TableOf(order);
    std::string text;
    // 200 Cyrillic letters, 40 a line, for the 157 free codes: 01h to 1Fh but for 09h, 0Ah and
    // 0Dh, 7Fh and 80h to FFh.
    for (uint32_t c = 0x0400; c < 0x0400 + 200; ++c) {
        order.push_back(1);
        table.push_back({c});
        text += char(0xC0 | c >> 6);
        text += char(0x80 | (c & 0x3F));
        if ((c - 0x0400) % 40 == 39) text += "\n";
    }
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    testsupport::WriteFile(dir / "font.psf", Psf2(order, &table));
    testsupport::WriteFile(dir / "info.txt", text);
    std::vector<std::string> args = BuildArgs();
    args[4] = "font.psf";
    args.insert(args.end(), {"--text", "info.txt", "--text-out", "out.dat"});
    const auto r = Pack(args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("qv7pack: info.txt: more different characters than the font's 256 "
                         "glyphs hold: U+049D \u049d (line 4, column 38) is the first"),
              std::string::npos)
        << r.err;
    golden::ExpectReport("qv7pack_font_too_many_letters", r.err);
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
    EXPECT_FALSE(fs::exists(dir / "qv7_inv.dat"));

    // A raw font in ISO 8859-2: its glyph E4h is a-umlaut, code 84h of code page 437, and its
    // glyph B3h the l with stroke, laid into a free code.
    testsupport::WriteFile(dir / "info.txt", std::string("\u00e4\u0142\n"));
    args = BuildArgs();
    args.insert(args.end(), {"--font-encoding", "iso-8859-2", "--text", "info.txt"});
    const auto laid = Pack(args, dir.path());
    ASSERT_EQ(laid.status, 0) << laid.err;
    EXPECT_NE(laid.out.find("font: font.raw: raw font, in ISO 8859-2, laid out in code page 437\n"),
              std::string::npos)
        << laid.out;
    const Bytes font = Block(ReadFile(dir / "qv7_inv.dat"), 0, 4096);
    const Bytes info = ReadFile(dir / "qv7_inf.dat");
    ASSERT_EQ(info.size(), 8u);
    EXPECT_EQ(info[0], 0x84);
    EXPECT_TRUE(std::equal(font.begin() + 0x84 * 16, font.begin() + 0x85 * 16,
                           Reference().begin() + 0xE4 * 16));
    EXPECT_TRUE(std::equal(font.begin() + info[1] * 16, font.begin() + (info[1] + 1) * 16,
                           Reference().begin() + 0xB3 * 16));
}

}  // namespace
}  // namespace qv7packtest
