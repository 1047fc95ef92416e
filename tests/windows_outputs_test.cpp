// The Windows headless host's outputs under Wine on a disk that fills: the log fails with the
// system's reason, as on Linux, and leaves nothing behind. QV7_WINDOWS_BUILD names the Windows
// build (scripts/windows.sh test runs this).
#include <gtest/gtest.h>

#include <cstdlib>

#include "support.h"

namespace {

namespace fs = std::filesystem;

fs::path HeadlessExe() {
    const char* build = std::getenv("QV7_WINDOWS_BUILD");
    return fs::path(build ? build : "build/windows") / "hosts/headless/qv7inv-headless.exe";
}

TEST(WindowsOutputs, ALogOnAFullDiskSaysWhy) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "qv7_inv.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
    testsupport::WriteFile(dir / "qv7_inf.dat", std::string("Line 1\r\nLine 2\r\n\r\n\r\n"));
    testsupport::FullDisk full(dir / "full");
    if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs takes root";
    full.Fill();
    const testsupport::RunResult r =
        testsupport::Run({"/usr/bin/wine", HeadlessExe().string(), "--log", "full/a.log", "--keys",
                          "40:Space,80:Esc"},
                         dir.path());
    EXPECT_EQ(r.status, 73);
    EXPECT_EQ(r.err, "qv7inv-headless: full/a.log: cannot write: No space left on device\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "full"), fs::directory_iterator()), 1)
        << "only the filler";
}

}  // namespace
