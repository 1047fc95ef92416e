// The program's console output through a pseudo-terminal: in a UTF-8 locale the farewell's code
// page 437 and the letters the archive's record laid into codes show as UTF-8; in the C locale
// (an 8-bit terminal) no byte from 80h to 9Fh and no ESC reach it, whatever the farewell holds;
// through a pipe the bytes are the program's, exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "support.h"

namespace {

using testsupport::TempDir;

const std::vector<std::string> kToTheEnd = {"--keys", "5:Space,10:Esc", "--max-retraces", "400"};

// What the headless host writes to a terminal in `locale`, run in `dir` to the end.
std::string OnTerminal(const TempDir& dir, const char* locale) {
    std::vector<std::string> argv = {testsupport::HeadlessPath()};
    argv.insert(argv.end(), kToTheEnd.begin(), kToTheEnd.end());
    const auto r = testsupport::RunOnTerminal(argv, dir.path(), {std::string("LC_ALL=") + locale});
    EXPECT_EQ(r.status, 0);
    return r.out;
}

// A folder with an archive whose record lays ř into 80h, and `farewell` as qv7_end.dat.
void WriteInvitation(const TempDir& dir, const std::string& farewell) {
    testsupport::ArchiveParts parts = testsupport::SampleArchive();
    parts.paletteBlock = qv7::LaidLettersBlock({{0x80, 0x0159}});
    testsupport::WriteFile(dir / "qv7_inv.dat", testsupport::BuildArchive(parts));
    testsupport::WriteFile(dir / "qv7_inf.dat", std::string("The info\r\n\r\n\r\n"));
    testsupport::WriteFile(dir / qv7::kFarewellName, farewell);
}

TEST(ConsoleTerminal, AUtf8TerminalShowsTheFarewellsLetters) {
    TempDir dir;
    WriteInvitation(dir, "Uvid\xA1me se, p\x80\xA0tel\x82!\r\n");
    const std::string shown = OnTerminal(dir, "C.UTF-8");
    EXPECT_NE(shown.find("Uvid\u00edme se, p\u0159\u00e1tel\u00e9!\n\r"), std::string::npos)
        << shown;
    // Through a pipe: the program's bytes as they are.
    const auto piped = testsupport::RunHeadless(dir, kToTheEnd);
    EXPECT_NE(piped.out.find("Uvid\xA1me se, p\x80\xA0tel\x82!\n\r"), std::string::npos);
}

TEST(ConsoleTerminal, An8BitTerminalGetsNoControlFromTheFarewell) {
    TempDir dir;
    // Code page 437's cent, pound and yen are 9Bh to 9Dh, the 8-bit CSI, ST and OSC.
    WriteInvitation(dir,
                    "See you \x9D"
                    "2;PWNED\x9C and \x9B"
                    "2J \x80\r\n");
    const std::string shown = OnTerminal(dir, "C");
    EXPECT_NE(shown.find("See you ?2;PWNED? and ?2J ?\n\r"), std::string::npos) << shown;
    for (char c : shown) {
        const uint8_t b = uint8_t(c);
        EXPECT_FALSE(b == 0x1B || (b >= 0x80 && b < 0xA0)) << "byte " << int(b);
    }
}

}  // namespace
