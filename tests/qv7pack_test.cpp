// qv7pack end to end: a round trip from indexed PNG files through build, check and unpack and
// back, with the blocks read by the program's decoder and by Pillow; the command line.
#include <gtest/gtest.h>

#include "format/data_format.h"
#include "golden_reports.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

// Drops the low two bits of each channel, since the palette block holds 6-bit values: 255 becomes
// 63, and 4 to 7 all become 1. The picture blocks are compared with the 8-bit palette instead.
Bytes Shifted(const Bytes& pal8) {
    Bytes pal6(pal8.size());
    for (size_t i = 0; i < pal8.size(); ++i) pal6[i] = pal8[i] >> 2;
    return pal6;
}

// Each stage feeds the next: build writes qv7_inv.dat, check and unpack read it, and a second
// build from the unpacked files must give the same bytes. The exit status is asserted, not just
// expected, where later steps read the files that command writes.
TEST(Qv7pack, IndexedPicturesMakeTheRoundTripExactly) {
    TempDir dir;
    const Sources sources = SampleSources();
    WriteSources(dir.path(), sources);
    const auto built = Pack(BuildArgs(), dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.err, "");
    golden::ExpectReport("qv7pack_round_trip_build", built.out);
    // Both pictures are stored as they came, in their shortest PCX data.
    for (const Indexed* picture : {&sources.title, &sources.background}) {
        // The search text stops at " of ", so it pins the size build reports to the shortest
        // encoding worked out by the fixture and leaves the room available to the golden report.
        EXPECT_NE(built.out.find("indexed, stored index for index, " +
                                 std::to_string(ShortestPcxData(picture->pixels)) + " of "),
                  std::string::npos)
            << built.out;
    }

    // The blocks hold exactly the inputs.
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    // The size comes first because the blocks below are cut out at fixed offsets, which mean
    // nothing in an archive of another length.
    ASSERT_EQ(archive.size(), qv7::kArchiveBytes);
    // 256 glyphs of 16 bytes take 4096 bytes, so the palette block starts at 4096 and its 256
    // entries of three channels take 768.
    EXPECT_EQ(Block(archive, 0, 4096), sources.font);
    EXPECT_EQ(Block(archive, 4096, 768), Shifted(sources.title.pal8)) << "palette block";
    for (int k = 0; k < 11; ++k) EXPECT_EQ(FrameBlock(archive, k), sources.frames[k].pixels) << k;
    // The block is held by value but the source by reference, so sources must outlive this table.
    const struct {
        const char* name;
        Bytes block;
        const Indexed& source;
    } pictures[] = {{"title", TitleBlock(archive), sources.title},
                    {"background", BackgroundBlock(archive), sources.background}};
    for (const auto& p : pictures) {
        // The form is checked on the raw block before decoding, because a decoder may accept data
        // that still breaks the form expected of a block.
        EXPECT_EQ(PcxFormFault(p.block), "") << p.name;
        const Indexed decoded = DecodeBlock(p.block);
        EXPECT_EQ(decoded.pixels, p.source.pixels) << p.name;
        EXPECT_EQ(decoded.pal8, p.source.pal8) << p.name;
        const fs::path pcx = dir / (std::string(p.name) + ".pcx");
        testsupport::WriteFile(pcx, p.block);
        // Pillow reads the same bytes independently, so a mistake shared by the packer and the
        // program's own decoder would still show here.
        EXPECT_EQ(PillowMismatch(pcx, p.source, dir.path()), "") << p.name;
    }

    const auto checked = Pack({"check", "qv7_inv.dat"}, dir.path());
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    golden::ExpectReport("qv7pack_round_trip_check", checked.out);
    EXPECT_TRUE(checked.out.ends_with("result: shows as meant\n")) << checked.out;

    // Unpacked, the pictures come back as they went in; the frames with the palette they show
    // with, the title's with entry 0 white, as it already was here.
    const auto unpacked = Pack({"unpack", "qv7_inv.dat", "out"}, dir.path());
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    golden::ExpectReport("qv7pack_round_trip_unpack", unpacked.out);
    // The pointers refer into sources, which must stay alive and unchanged until the loop below
    // has compared the files.
    std::vector<std::pair<std::string, const Indexed*>> files = {
        {"title.png", &sources.title}, {"background.png", &sources.background}};
    for (int k = 0; k < 11; ++k) {
        // Frame numbers are padded to two digits: 7 gives frames/frame07.png and 10 gives
        // frames/frame10.png.
        files.push_back(
            {"frames/frame" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".png",
             &sources.frames[k]});
    }
    // Indices and palette are compared separately, not as final colours, so a picture that looks
    // the same but has its palette reordered fails.
    for (const auto& [name, source] : files) {
        const Indexed png = ReadIndexedPng(dir / "out" / name);
        EXPECT_EQ(png.width, source->width) << name;
        EXPECT_EQ(png.pixels, source->pixels) << name;
        EXPECT_EQ(png.pal8, source->pal8) << name;
        EXPECT_EQ(PillowMismatch(dir / "out" / name, *source, dir.path()), "") << name;
    }

    // What unpack wrote builds the same archive again, font.psf included.
    const auto rebuilt =
        Pack({"build", "-o", "again.dat", "--font", "out/font.psf", "--title", "out/title.png",
              "--background", "out/background.png", "--frames", "out/frames"},
             dir.path());
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    // Scaling notes and warnings go to the error output, so its being empty shows that the
    // unpacked files were taken without either.
    EXPECT_EQ(rebuilt.err, "");
    EXPECT_TRUE(ReadFile(dir / "again.dat") == archive);
}

// The glyph sheet shows glyph k in cell (k % 16, k / 16), bit 7 leftmost, set bits white.
TEST(Qv7pack, UnpackDrawsTheGlyphSheet) {
    TempDir dir;
    Sources sources = SampleSources();
    // A glyph is 16 bytes, one a row, so this is byte 3 of glyph 0x41. The value 0x81 is 10000001
    // in binary, which is not symmetrical with its neighbours in the row order and leaves six
    // clear pixels between two set ones.
    sources.font[0x41 * 16 + 3] = 0x81;  // 'A', row 3: only its outer columns
    WriteSources(dir.path(), sources);
    ASSERT_EQ(Pack(BuildArgs(), dir.path()).status, 0);
    ASSERT_EQ(Pack({"unpack", "qv7_inv.dat", "out"}, dir.path()).status, 0);
    const Indexed sheet = ReadIndexedPng(dir / "out/font.png");
    // 16 cells of 8 pixels make the width of 128, and 16 cells of 16 pixels the height of 256. The
    // sizes are asserted because the offsets below assume them.
    ASSERT_EQ(sheet.width, 128);
    ASSERT_EQ(sheet.height, 256);
    // Only the first two palette entries matter: index 0 is black and index 1 white, so the bits
    // of the font can be compared directly as pixel indices.
    EXPECT_EQ(Bytes(sheet.pal8.begin(), sheet.pal8.begin() + 6), (Bytes{0, 0, 0, 255, 255, 255}));
    Bytes expected(128 * 256);
    for (int code = 0; code < 256; ++code) {
        for (int r = 0; r < 16; ++r) {
            for (int b = 0; b < 8; ++b) {
                // The division is done before the multiplication, so code / 16 * 16 is the top row
                // of the cell. For code 65 and r = 3 that gives row 64 + 3 = 67 and column 1 * 8 =
                // 8, and the shift by 7 - b puts bit 7 at the left.
                expected[(code / 16 * 16 + r) * 128 + code % 16 * 8 + b] =
                    (sources.font[code * 16 + r] >> (7 - b)) & 1;
            }
        }
    }
    EXPECT_EQ(sheet.pixels, expected);
    // The place of the changed row is written out by hand, cell row 4 and cell column 1, giving 67
    // * 128 + 8 = 8584. This checks the sheet without relying on the formula in the loop above.
    const size_t row3OfA = size_t(4 * 16 + 3) * 128 + 1 * 8;
    EXPECT_EQ(Bytes(sheet.pixels.begin() + row3OfA, sheet.pixels.begin() + row3OfA + 8),
              (Bytes{1, 0, 0, 0, 0, 0, 0, 1}));
}

// Unpack replaces nothing: with one of its files already there it writes none.
TEST(Qv7pack, UnpackLeavesExistingFilesAlone) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    ASSERT_EQ(Pack(BuildArgs(), dir.path()).status, 0);
    fs::create_directories(dir / "out/frames");
    // Just one late frame is in the way, so the missing title.png further down shows that the
    // refusal does not leave the other pictures half unpacked.
    testsupport::WriteFile(dir / "out/frames/frame07.png", std::string("mine"));
    const auto r = Pack({"unpack", "qv7_inv.dat", "out"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("qv7pack: out/frames/frame07.png: already exists")) << r.err;
    golden::ExpectReport("qv7pack_unpack_onto_a_file", r.err);
    EXPECT_EQ(testsupport::ReadFile(dir / "out/frames/frame07.png"), Bytes({'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(fs::exists(dir / "out/title.png"));

    // 1000 bytes plus the 1005914 reported missing make the full archive of 1006914. The folder
    // must not appear either, so the length has to be refused before anything is created.
    testsupport::WriteFile(dir / "short.dat", Bytes(1000));
    const auto cut = Pack({"unpack", "short.dat", "fresh"}, dir.path());
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(cut.err.starts_with("qv7pack: short.dat: 1000 bytes, 1005914 short of the "))
        << cut.err;
    golden::ExpectReport("qv7pack_unpack_short_archive", cut.err);
    EXPECT_FALSE(fs::exists(dir / "fresh"));
}

// A picture whose data runs out is written as the program shows it, and the tool says so.
TEST(Qv7pack, UnpackTellsOfDamagedPictures) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    ASSERT_EQ(Pack(BuildArgs(), dir.path()).status, 0);
    Bytes archive = ReadFile(dir / "qv7_inv.dat");
    // A 256-colour PCX file ends with a marker byte and 768 palette bytes, 769 in all. Stopping
    // the fill there, and starting it after the 128-byte header, keeps the size and colours
    // readable while the pixel data is ruined.
    const uint32_t marker = qv7::kTitleOffset + qv7::kTitleBlockBytes - 769;
    // In PCX run-length coding a byte below 0xC0 stands for one pixel of that value. Each 0x21
    // therefore gives a single pixel, and the 25766 data bytes give 25766 of the 307200 pixels.
    std::fill(archive.begin() + qv7::kTitleOffset + 128, archive.begin() + marker, 0x21);
    testsupport::WriteFile(dir / "damaged.dat", archive);
    const auto r = Pack({"unpack", "damaged.dat", "out"}, dir.path());
    // Damaged pixel data is a warning, not a failure: the status stays 0 and the picture is still
    // written.
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("qv7pack: warning: damaged.dat: the title picture's pixel data runs out "
                         "after 25766 of 307200 pixels"),
              std::string::npos)
        << r.err;
    golden::ExpectReport("qv7pack_unpack_damaged_picture", r.err);
    // Pixels beyond the end of the data are expected as index 0.
    Bytes expected(640 * 480, 0);
    std::fill(expected.begin(), expected.begin() + 25766, 0x21);
    EXPECT_TRUE(ReadIndexedPng(dir / "out/title.png").pixels == expected);
}

// Wrong command lines must end with status 2, nothing on the standard output, and the complaint
// followed by the usage. Help goes to the standard output with status 0.
TEST(Qv7pack, CommandLine) {
    TempDir dir;
    // The usage every wrong command line ends with: what follows the complaint of the first.
    const std::string noCommand = Pack({}, dir.path()).err;
    // The complaint is the first line and the rest is the usage. Without a line feed, npos + 1
    // wraps to 0 and the whole text is kept, which the next check then rejects.
    const std::string usage = noCommand.substr(noCommand.find('\n') + 1);
    EXPECT_TRUE(usage.starts_with("usage: qv7pack build -o OUT ")) << noCommand;
    golden::ExpectReport("qv7pack_usage", usage);
    struct Case {
        std::vector<std::string> args;
        std::string err;  // before the usage
    };
    std::vector<std::string> noFrames = BuildArgs();
    // Relies on BuildArgs ending with --frames and its value; if options are added after them,
    // this cut removes the wrong pair.
    noFrames.resize(noFrames.size() - 2);
    std::vector<std::string> twice = BuildArgs();
    // The rest of the command is complete, so the repeated option is the only thing to complain
    // of.
    twice.insert(twice.end(), {"--font", "other.psf"});
    std::vector<std::string> pink = BuildArgs();
    pink.insert(pink.end(), {"--text-colour", "pink"});
    std::vector<std::string> unknown = BuildArgs();
    unknown.push_back("--dither");
    std::vector<std::string> fitTwice = BuildArgs();
    fitTwice.insert(fitTwice.end(), {"--fit", "--fit"});
    const Case cases[] = {
        {{}, "a command is needed"},
        {{"pack"}, "unknown command pack"},
        {{"build"}, "build: -o is missing"},
        {noFrames, "build: --frames is missing"},
        {twice, "build: --font given twice"},
        {unknown, "build: unknown argument --dither"},
        {fitTwice, "build: --fit given twice"},
        {{"build", "-o"}, "build: -o needs a value"},
        {{"check"}, "check takes an archive and, if wanted, an info text"},
        {{"check", "a", "b", "c"}, "check takes an archive and, if wanted, an info text"},
        {{"check", "a", "--memory", "0"},
         "check: --memory wants megabytes from 1 to 4095, not '0'"},
        {{"check", "a", "--memory"}, "check: --memory wants megabytes from 1 to 4095, not ''"},
        {{"unpack", "a"}, "unpack takes an archive and a folder"},
        {pink, "build: --text-colour takes auto, white, black, none or RRGGBB, not pink"},
        {{"text", "a.txt"}, "text: -o is missing"},
        {{"text", "-o", "b"}, "text: the text to convert is missing"},
        {{"text", "a.txt", "-o", "b", "--from", "koi9-r"},
         "text: --from takes utf-8, utf-16 or an encoding the system converts (windows-1250, "
         "iso-8859-2, koi8-r, cp437, ...), not koi9-r; the closest: koi8-r, koi8-u or iso-8859-15"},
        {{"text", "a.txt", "-o", "b", "--wrap"}, "text: unknown argument --wrap"},
        {{"page", "--title", "Party"}, "page: -o is missing"},
        {{"page", "-o", "a.html", "--farwell", "end.dat"}, "page: unknown argument --farwell"},
        {{"page", "-o", "a.html", "--web"}, "page: --web needs a value"},
        {{"page", "-o", "a.html", "--step", "2"}, "page: --intro and --step go with --show"},
        {{"page", "-o", "a.html", "--show", "--intro", "abc"},
         "page: --intro wants seconds from 0 to 3600, not 'abc'"},
        {{"page", "-o", "a.html", "--show", "--step", "0"},
         "page: --step wants seconds above 0, up to 3600, not '0'"},
        {{"page", "-o", "a.html", "--lang", "en\"><script>"},
         "page: --lang takes a language tag (en, pl, pt-BR), not 'en\"><script>'"},
        // Alternatives of the usage are refused together.
        {{"text", "a.txt", "-o", "b", "--no-wrap", "--farewell"},
         "text: either --no-wrap or --farewell, not both"},
        {{"text", "a.txt", "-o", "b", "--farewell", "--no-wrap"},
         "text: either --no-wrap or --farewell, not both"},
        {{"--version", "--help"}, "either --help or --version, not both"},
        {{"text", "a.txt", "-o", "b", "--no-wrap", "--no-wrap"}, "text: --no-wrap given twice"},
        {{"text", "a.txt", "b.txt", "-o", "c"}, "text: unknown argument b.txt"},
        {{"check", "a", "--quick"}, "check: unknown argument --quick"},
        {{"unpack", "a", "b", "-f"}, "unpack: unknown argument -f"},
        {{"build", "--fit=yes"}, "build: unknown argument --fit=yes"},
    };
    // The folder holds no source files yet, so these complaints must come from the arguments
    // alone, before an input is opened. Writing the sources earlier would lose that.
    for (const Case& c : cases) {
        const auto r = Pack(c.args, dir.path());
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.out, "") << c.err;
        // The whole message is compared, so an extra warning or a second complaint fails as well.
        EXPECT_EQ(r.err, "qv7pack: " + c.err + "\n" + usage);
    }
    // The first element spells out its type so that the type of the list can be deduced; the bare
    // braces after it then convert to it. The build entry lacks its required options, which --help
    // must override.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"build", "--help"}, {"-h"}}) {
        const auto help = Pack(args, dir.path());
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(help.out.rfind("qv7pack builds, checks and unpacks qv7_inv.dat", 0), 0u);
        for (const char* topic :
             {"build -o OUT", "check ARCHIVE [INFOTEXT]", "unpack ARCHIVE DIR",
              "--palette-block FILE", "Exit status", "text IN -o OUT", "--text-colour COLOUR",
              "one text colour (entries 224 to 255)", "contrast 4.5:1 with it", "page -o OUT.html",
              "opened from the disk", "windows -o NAME.zip"}) {
            EXPECT_NE(help.out.find(topic), std::string::npos) << topic;
        }
    }
    // Each command's synopsis in the help is its lines of the usage, indented for "qv7pack ".
    const std::string help = Pack({"--help"}, dir.path()).out;
    for (size_t line = 0; line < usage.size();) {
        // A new command starts where a line feed is followed by seven spaces and the program's
        // name; continuation lines lack the name and stay with their command.
        size_t end = usage.find("\n       qv7pack ", line);
        if (end == std::string::npos) break;
        // Both "usage: " and the indentation of later commands are seven characters, so the same
        // skip works for each. The length reaches end + 1 to keep the closing line feed, so a
        // synopsis that goes on longer in the help does not match.
        std::string synopsis = usage.substr(line + 7, end + 1 - line - 7);
        // Takes seven spaces off each continuation line. The increment steps past the line feed so
        // that it is kept, and also moves the search on; a line indented by 20 spaces keeps 13.
        for (size_t at = 0; (at = synopsis.find("\n       ", at)) != std::string::npos;)
            synopsis.erase(++at, 7);
        EXPECT_NE(help.find("\n" + synopsis), std::string::npos) << synopsis;
        line = end + 1;
    }
    // The joined form of an option works like the separate one.
    WriteSources(dir.path(), SampleSources());
    // This command is meant to succeed, so it needs the sources just written. The cases above
    // refuse --fit=yes, as the joined form is for options that take a value.
    std::vector<std::string> joined = {"build",
                                       "-o",
                                       "a.dat",
                                       "--font=font.raw",
                                       "--title=title.png",
                                       "--background=background.png",
                                       "--frames=frames"};
    EXPECT_EQ(Pack(joined, dir.path()).status, 0);
}

}  // namespace
}  // namespace qv7packtest
