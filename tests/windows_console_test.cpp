// qv7inv-headless.exe under Wine on a pseudo-terminal in a UTF-8 locale: the console shows the
// farewell's code page 437 and the letters the archive's record laid into codes as Unicode, as
// the Linux host does; through a pipe the bytes are the program's, exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "support.h"

namespace {

using testsupport::TempDir;

TEST(WindowsConsole, TheConsoleShowsTheFarewellsLetters) {
    const std::string missing = testsupport::MissingTools({"/usr/bin/wine"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed";
    const char* build = std::getenv("QV7_WINDOWS_BUILD");
    const std::string exe =
        std::string(build ? build : "build/windows") + "/hosts/headless/qv7inv-headless.exe";
    TempDir dir;
    testsupport::ArchiveParts parts = testsupport::SampleArchive();
    parts.paletteBlock = qv7::LaidLettersBlock({{0x80, 0x0159}});
    testsupport::WriteFile(dir / "qv7_inv.dat", testsupport::BuildArchive(parts));
    testsupport::WriteFile(dir / "qv7_inf.dat", std::string("The info\r\n\r\n\r\n"));
    testsupport::WriteFile(dir / qv7::kFarewellName,
                           std::string("Uvid\xA1me se, p\x80\xA0tel\x82!\r\n"));
    const std::vector<std::string> run = {"/usr/bin/wine",  exe,  "--keys", "5:Space,10:Esc",
                                          "--max-retraces", "400"};
    const auto shown = testsupport::RunOnTerminal(run, dir.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.out.find("Uvid\u00edme se, p\u0159\u00e1tel\u00e9!"), std::string::npos)
        << shown.out;
    const auto piped = testsupport::Run(run, dir.path());
    EXPECT_NE(piped.out.find("Uvid\xA1me se, p\x80\xA0tel\x82!\n\r"), std::string::npos);
}

}  // namespace
