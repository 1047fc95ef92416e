// Only text in qv7pack's reports and messages: control characters from a file or a file's name
// (ESC, CR, the 8-bit CSI, a turn of text direction, a byte that is no UTF-8) are shown as escapes,
// never sent as they are.
#include <gtest/gtest.h>

#include "format/laid_letters.h"
#include "qv7pack_fixtures.h"
#include "support.h"

namespace qv7packtest {
namespace {

using testsupport::TempDir;

// Where `text` holds a control (C0 but the line feed, DEL, C1 in UTF-8: C2 80 to C2 9F), or "".
std::string ControlIn(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = uint8_t(text[i]);
        const bool c1 = b == 0xC2 && i + 1 < text.size() && uint8_t(text[i + 1]) < 0xA0;
        if ((b < 0x20 && b != '\n') || b == 0x7F || c1)
            return "a control at byte " + std::to_string(i);
    }
    return "";
}

// A crafted record of laid letters names ESC, CR and the 8-bit CSI: check names them as escapes.
TEST(Qv7packPrintable, CheckShowsALetterRecordsControlsEscaped) {
    TempDir dir;
    testsupport::ArchiveParts parts = testsupport::SampleArchive();
    parts.paletteBlock = qv7::LaidLettersBlock({{1, 0x1B}, {2, 0x0D}, {3, 0x9B}, {4, 0x202E}});
    testsupport::WriteFile(dir / "qv7_inv.dat", testsupport::BuildArchive(parts));
    const testsupport::RunResult r = Pack({"check", "qv7_inv.dat"}, dir.path());
    EXPECT_NE(r.out.find("the record of 4 letters laid into free codes, by which readers other "
                         "than the viewer decode the info text: U+001B \\x1b at 01h, U+000D "
                         "\\x0d at 02h, U+009B U+009B at 03h, U+202E U+202E at 04h\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(ControlIn(r.out), "");
}

// A file's name with controls in it, in a failure, a warning and the lines of what was done.
TEST(Qv7packPrintable, FileNamesAreShownEscaped) {
    TempDir dir;
    WriteSources(dir.path(), SampleSources());
    const std::string name = "t\x1b]0;PWNED\x07\xc2\x9b\xe2\x80\xae\xff.txt";
    const std::string shown = "t\\x1b]0;PWNED\\x07U+009BU+202E\\xff.txt";
    struct Case {
        std::vector<std::string> args;
        std::string out, err;  // what the output and the message hold
    };
    testsupport::WriteFile(dir / name, std::string("Our party \xe4\xb8\xad\n"));
    std::vector<std::string> build = BuildArgs("out.dat");
    build.insert(build.end(), {"--text", name});
    const Case cases[] = {
        {{"text", "missing" + name, "-o", "out.txt"},
         "",
         "qv7pack: missing" + shown + ": cannot open: No such file or directory\n"},
        {{"text", name, "-o", "out.txt"},
         shown + ": UTF-8, 1 lines\n",
         "qv7pack: warning: " + shown + ": no form in code page 437, written as '?': U+4E2D"},
        {build, "wrote qv7_inf.dat: 1 lines", "qv7pack: warning: " + shown},
        {{"check", name}, shown + ": problem: ", ""},
    };
    for (const Case& c : cases) {
        const testsupport::RunResult r = Pack(c.args, dir.path());
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(ControlIn(r.out), "") << r.out;
        EXPECT_EQ(ControlIn(r.err), "") << r.err;
    }
}

}  // namespace
}  // namespace qv7packtest
