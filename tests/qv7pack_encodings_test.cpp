// Texts as editors in other countries save them: the round trip of each language's sentence
// through the encodings its editors use, saved by iconv, built with a Debian console font that
// has its letters, byte for byte the archive and info text of the UTF-8 source; and the same
// files without --from, each either told right (and identical) or refused naming --from and
// its encoding. Encoding names in any spelling; unknown ones refused with the closest.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

std::string AsString(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

const fs::path kConsoleFonts = "/usr/share/consolefonts";

struct Language {
    const char* name;
    const char* font;  // console-setup's, with the language's letters
    std::string text;  // UTF-8
    std::vector<std::string> encodings;
};

const Language kLanguages[] = {
    {"Czech",
     "Lat2-Fixed16.psf.gz",
     "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148 \u00fap\u011bl "
     "\u010f\u00e1belsk\u00e9 \u00f3dy.\nUvid\u00edme se!\n",
     {"windows-1250", "iso-8859-2", "cp852"}},
    {"Polish",
     "Lat2-Fixed16.psf.gz",
     "Pchn\u0105\u0107 w t\u0119 \u0142\u00f3d\u017a je\u017ca lub o\u015bm skrzy\u0144 fig.\n"
     "Za\u017c\u00f3\u0142\u0107 g\u0119\u015bl\u0105 ja\u017a\u0144.\n",
     {"windows-1250", "iso-8859-2", "cp852"}},
    {"Russian",
     "CyrKoi-Fixed16.psf.gz",
     "\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451 \u044d\u0442\u0438\u0445 "
     "\u043c\u044f\u0433\u043a\u0438\u0445 \u0444\u0440\u0430\u043d\u0446\u0443\u0437\u0441\u043a"
     "\u0438\u0445 \u0431\u0443\u043b\u043e\u043a, \u0434\u0430 \u0432\u044b\u043f\u0435\u0439 "
     "\u0447\u0430\u044e.\n\u0414\u043e \u0432\u0441\u0442\u0440\u0435\u0447\u0438!\n",
     {"windows-1251", "koi8-r", "cp866"}},
    {"German",
     "Lat15-Fixed16.psf.gz",
     "Zw\u00f6lf Boxk\u00e4mpfer jagen Viktor quer \u00fcber den gro\u00dfen Sylter Deich.\n"
     "Bis bald!\n",
     {"windows-1252", "cp850", "iso-8859-15"}},
    {"French",
     "Lat15-Fixed16.psf.gz",
     "\u00c0 bient\u00f4t ! Nous f\u00eaterons l'\u00e9t\u00e9 \u00e0 Paris, o\u00f9 la "
     "d\u00e9mo r\u00e8gne en ma\u00eetre.\n",
     {"windows-1252", "cp850", "iso-8859-15"}},
    {"Greek",
     "Greek-Fixed16.psf.gz",
     "\u039e\u03b5\u03c3\u03ba\u03b5\u03c0\u03ac\u03b6\u03c9 \u03c4\u03b7\u03bd "
     "\u03c8\u03c5\u03c7\u03bf\u03c6\u03b8\u03cc\u03c1\u03b1 \u03b2\u03b4\u03b5\u03bb\u03c5"
     "\u03b3\u03bc\u03af\u03b1.\n\u03a4\u03b1 \u03bb\u03ad\u03bc\u03b5 \u03c3\u03cd\u03bd"
     "\u03c4\u03bf\u03bc\u03b1!\n",
     {"windows-1253", "iso-8859-7"}},
};

// What a build of `text` made: the archive, the info text, and how it ended.
struct Built {
    testsupport::RunResult run;
    Bytes archive;
    Bytes info;
};

Built BuildWith(const TempDir& dir, const std::string& font, const std::string& text,
                std::vector<std::string> from) {
    testsupport::WriteFile(dir / "in.txt", text);
    fs::remove(dir / "qv7_inv.dat");
    fs::remove(dir / "qv7_inf.dat");
    std::vector<std::string> args = BuildArgs();
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--font") args[i + 1] = (kConsoleFonts / font).string();
    }
    args.insert(args.end(), {"--text", "in.txt"});
    args.insert(args.end(), from.begin(), from.end());
    Built built;
    built.run = Pack(args, dir.path());
    if (built.run.status == 0) {
        built.archive = ReadFile(dir / "qv7_inv.dat");
        built.info = ReadFile(dir / "qv7_inf.dat");
    }
    return built;
}

// `text` in `encoding`, as iconv saves it.
std::string Saved(const TempDir& dir, const std::string& text, const std::string& encoding) {
    testsupport::WriteFile(dir / "utf8.txt", text);
    const auto r = testsupport::Run(
        {testsupport::FindInPath("iconv"), "-f", "UTF-8", "-t", encoding, "utf8.txt"}, dir.path());
    EXPECT_EQ(r.status, 0) << encoding << ": " << r.err;
    return r.out;
}

bool HaveFontsAndIconv() {
    bool fonts = true;
    for (const Language& l : kLanguages) fonts &= fs::exists(kConsoleFonts / l.font);
    const char* ci = std::getenv("CI");
    if (!fonts && ci && std::string(ci) == "true")
        ADD_FAILURE() << "console-setup-linux's fonts are not installed, and CI=true needs them";
    return fonts && testsupport::MissingTools({"iconv"}).empty();
}

TEST(Qv7packEncodings, EachLanguageRoundTripsThroughItsEditorsEncodings) {
    if (!HaveFontsAndIconv()) GTEST_SKIP() << "console-setup-linux or iconv is not installed";
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        TempDir dir;
        WriteSources(dir.path(), SampleSources());
        const Built utf8 = BuildWith(dir, language.font, language.text, {});
        ASSERT_EQ(utf8.run.status, 0) << utf8.run.err;
        EXPECT_EQ(utf8.run.err.find("written as '?'"), std::string::npos) << utf8.run.err;
        for (const std::string& encoding : language.encodings) {
            SCOPED_TRACE(encoding);
            const std::string saved = Saved(dir, language.text, encoding);
            const Built named = BuildWith(dir, language.font, saved, {"--from", encoding});
            ASSERT_EQ(named.run.status, 0) << named.run.err;
            EXPECT_TRUE(named.archive == utf8.archive);
            EXPECT_TRUE(named.info == utf8.info);

            // Without --from: told right, or refused naming --from and the encoding.
            const Built told = BuildWith(dir, language.font, saved, {});
            if (told.run.status == 0) {
                EXPECT_TRUE(told.archive == utf8.archive);
                EXPECT_TRUE(told.info == utf8.info);
            } else {
                EXPECT_EQ(told.run.status, 2) << told.run.err;
                EXPECT_NE(told.run.err.find("say it with --from (the likeliest: "),
                          std::string::npos)
                    << told.run.err;
                const size_t likeliest = told.run.err.find("likeliest");
                EXPECT_NE(told.run.err.find(encoding, likeliest), std::string::npos)
                    << told.run.err;
                EXPECT_FALSE(fs::exists(dir / "qv7_inv.dat"));
            }
        }
    }
}

// Which of the table's files are told and which are refused, and how each is named when told.
TEST(Qv7packEncodings, DetectionTellsOrRefusesNeverGuesses) {
    if (!HaveFontsAndIconv()) GTEST_SKIP() << "console-setup-linux or iconv is not installed";
    struct Case {
        size_t language;
        const char* encoding;
        const char* told;  // how the text's line names the encoding; null when refused
    };
    const Case cases[] = {
        {0, "windows-1250", "Windows-1250"},
        {0, "iso-8859-2", "ISO 8859-2"},
        {0, "cp852", "code page 852"},
        {1, "windows-1250", "Windows-1250"},
        {2, "windows-1251", "Windows-1251"},
        {2, "koi8-r", "KOI8-R"},
        {2, "cp866", "code page 866"},
        {3, "windows-1252", "Windows-1252"},
        {3, "iso-8859-15", "Windows-1252"},
        {3, "cp850", "code page 437"},
        {4, "cp850", nullptr},
        {5, "windows-1253", "Windows-1253"},
    };
    for (const Case& c : cases) {
        const Language& language = kLanguages[c.language];
        SCOPED_TRACE(std::string(language.name) + " in " + c.encoding);
        TempDir dir;
        WriteSources(dir.path(), SampleSources());
        const Built told = BuildWith(dir, language.font, Saved(dir, language.text, c.encoding), {});
        if (c.told == nullptr) {
            EXPECT_EQ(told.run.status, 2) << told.run.out;
            continue;
        }
        ASSERT_EQ(told.run.status, 0) << told.run.err;
        EXPECT_NE(told.run.out.find("in.txt: " + std::string(c.told) +
                                    ", 2 lines; told by its "
                                    "bytes: "),
                  std::string::npos)
            << told.run.out;
    }
}

// --from takes a name in any case, with or without hyphens, and any encoding iconv knows;
// an unknown one is refused with the closest names.
TEST(Qv7packEncodings, NamesAsPeopleWriteThem) {
    const std::string czech = "\xF8\xED\x9A\r\n";  // ř í š in Windows-1250
    for (const char* name : {"windows-1250", "Windows-1250", "WINDOWS1250", "cp1250", "CP_1250"}) {
        SCOPED_TRACE(name);
        TempDir dir;
        testsupport::WriteFile(dir / "in.txt", czech);
        const auto r = Pack({"text", "in.txt", "-o", "out.dat", "--from", name}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find(',')), "in.txt: Windows-1250");
        EXPECT_EQ(AsString(ReadFile(dir / "out.dat")), "r\xA1s\r\n\r\n\r\n");
    }
    for (const char* name : {"UTF-8", "utf8", "Utf-8"}) {
        TempDir dir;
        testsupport::WriteFile(dir / "in.txt", "\u00e9\n");
        EXPECT_EQ(Pack({"text", "in.txt", "-o", "o", "--from", name}, dir.path()).status, 0)
            << name;
    }
    // A name only iconv knows: taken, and decoded by it.
    TempDir dir;
    testsupport::WriteFile(dir / "in.txt", "caf\x8E\n");  // é in Mac OS Roman
    const auto mac = Pack({"text", "in.txt", "-o", "o", "--from", "MACINTOSH"}, dir.path());
    ASSERT_EQ(mac.status, 0) << mac.err;
    EXPECT_EQ(AsString(ReadFile(dir / "o")), "caf\x82\r\n\r\n\r\n");
    const auto unknown = Pack({"text", "in.txt", "-o", "o", "--from", "windows-1205"}, dir.path());
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("not windows-1205; the closest: windows-1255, windows-1250 or "
                               "windows-1251"),
              std::string::npos)
        << unknown.err;
}

}  // namespace
}  // namespace qv7packtest
