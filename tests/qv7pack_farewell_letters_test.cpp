// The farewell with the text's letters: build --farewell lays the letters code page 437 lacks
// into codes from 80h on that neither text uses (the info text's own taken where they are from
// 80h on), the archive's record names them, and read back through it the farewell is the
// organiser's own text; text --farewell --archive takes them from the record alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "qv7pack_fixtures.h"
#include "shared/encodings/cp437.h"
#include "support.h"

namespace qv7packtest {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;

const fs::path kFont = "/usr/share/consolefonts/Lat2-Fixed16.psf.gz";

// The UTF-8 of `file`'s bytes read as code page 437 with the letters `archive` records.
std::string ThroughRecord(const Bytes& file, const Bytes& archive) {
    uint32_t shown[256];
    for (int code = 0; code < 256; ++code) shown[code] = encodings::kCp437ToUnicode[code];
    for (const qv7::LaidLetter& l : qv7::ReadLaidLetters(&archive[qv7::kPaletteBlockOffset]))
        shown[l.code] = l.character;
    std::string text;
    for (uint8_t b : file) {
        if (b == '\r' || b == '\n') {
            text += char(b);
        } else {
            encodings::AppendUtf8(text, shown[b]);
        }
    }
    return text;
}

std::vector<std::string> WithFont(std::vector<std::string> args) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--font") args[i + 1] = kFont.string();
    }
    return args;
}

TEST(Qv7packFarewellLetters, TheFarewellsLettersAreLaidAndRecorded) {
    if (!fs::exists(kFont)) {
        const char* ci = std::getenv("CI");
        if (ci && std::string(ci) == "true") ADD_FAILURE() << kFont << " is not installed";
        GTEST_SKIP() << "console-setup-linux is not installed";
    }
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    const std::string info = "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148\n";
    const std::string farewell = "Uvid\u00edme se, p\u0159\u00e1tel\u00e9! \u0141\u00f3d\u017a\n";
    testsupport::WriteFile(dir / "info.txt", info);
    testsupport::WriteFile(dir / "bye.txt", farewell);
    std::vector<std::string> args = WithFont(BuildArgs());
    args.insert(args.end(), {"--text", "info.txt", "--farewell", "bye.txt"});
    const auto built = Pack(args, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    const Bytes archive = ReadFile(dir / "qv7_inv.dat");
    const Bytes end = ReadFile(dir / qv7::kFarewellName);
    const Bytes text = ReadFile(dir / "qv7_inf.dat");
    for (uint8_t b : end) EXPECT_TRUE(b >= 0x20 || b == '\r' || b == '\n') << int(b);
    EXPECT_EQ(ThroughRecord(end, archive),
              "Uvid\u00edme se, p\u0159\u00e1tel\u00e9! \u0141\u00f3d\u017a\r\n");
    EXPECT_EQ(ThroughRecord(text, archive),
              "P\u0159\u00edli\u0161 \u017elu\u0165ou\u010dk\u00fd k\u016f\u0148\r\n\r\n\r\n");
    // A code the farewell lays is used by no other character of either text.
    for (const qv7::LaidLetter& l : qv7::ReadLaidLetters(&archive[qv7::kPaletteBlockOffset])) {
        for (const Bytes* file : {&end, &text}) {
            if (std::find(file->begin(), file->end(), l.code) == file->end()) continue;
            std::string letter;
            encodings::AppendUtf8(letter, l.character);
            EXPECT_NE((file == &end ? farewell : info).find(letter), std::string::npos)
                << "code " << int(l.code);
        }
    }

    // The same farewell from the archive's record, by text --farewell --archive.
    const auto again = Pack(
        {"text", "bye.txt", "-o", "end.dat", "--farewell", "--archive", "qv7_inv.dat"}, dir.path());
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(ReadFile(dir / "end.dat") == end);

    // Without the info text there are no codes it leaves free to tell.
    std::vector<std::string> alone = WithFont(BuildArgs("alone.dat"));
    alone.insert(alone.end(), {"--farewell", "bye.txt"});
    EXPECT_EQ(Pack(alone, dir.path()).status, 2);
    EXPECT_FALSE(fs::exists(dir / "alone.dat"));
}

}  // namespace
}  // namespace qv7packtest
