// End-to-end runs of the organiser's farewell: qv7_end.dat's lines printed in place of the
// credit lines, byte for byte, and every file that is no farewell (missing, empty, binary, too
// large, a folder, a FIFO, a device) leaving the credit lines exactly as they are.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "dumps.h"
#include "support.h"

using testsupport::kCredits;
using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// A folder with an archive and an info text, as the farewell's runs need them.
void WriteInvitation(const TempDir& dir) {
    testsupport::WriteFile(dir / "qv7_inv.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
    testsupport::WriteFile(dir / "qv7_inf.dat", std::string("The info\r\n\r\n\r\n"));
}

RunResult RunToTheEnd(const TempDir& dir) {
    return testsupport::RunHeadless(dir, {"--keys", "5:Space,10:Esc", "--max-retraces", "400"});
}

}  // namespace

TEST(Farewell, ItsLinesReplaceTheCreditLines) {
    const std::string cut(100, 'x');
    struct Case {
        const char* name;
        std::string file;
        std::string out;
    };
    const Case cases[] = {
        {"two CR LF lines", "Party on!\r\nSee you at Easter 2027!\r\n",
         "Party on!\n\rSee you at Easter 2027!\n\r"},
        {"line feeds, the last line without one", "First\nSecond", "First\n\rSecond\n\r"},
        {"one line", "Bye\r\n", "Bye\n\r"},
        {"code page 437 bytes",
         "S\x81"
         "d \xC9\xCD\xBB\r\n",
         "S\x81"
         "d \xC9\xCD\xBB\n\r"},
        {"an empty first line", "\r\nOnly the second\r\n", "\n\rOnly the second\n\r"},
        {"over-long lines cut at 78", cut + "\r\n" + cut,
         cut.substr(0, 78) + "\n\r" + cut.substr(0, 78) + "\n\r"},
        {"a third line is not printed", "one\r\ntwo\r\nthree\r\n", "one\n\rtwo\n\r"},
        {"the largest file", "a\r\nb" + std::string(1024 - 4, 'c'),
         "a\n\rb" + std::string(77, 'c') + "\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteInvitation(dir);
        testsupport::WriteFile(dir / "QV7_END.DAT", c.file);
        const RunResult r = RunToTheEnd(dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(Farewell, AFileThatIsNoFarewellLeavesTheCreditLines) {
    struct Case {
        const char* name;
        std::string file;  // written as qv7_end.dat unless a test below makes it otherwise
    };
    const Case cases[] = {
        {"empty", ""},
        {"only line ends", "\r\n\n\r\n"},
        {"binary", std::string("MZ\x90\0\x03\0\0\0", 8) + "program"},
        {"a tab", "Tab\there\r\n"},
        {"a carriage return inside a line", "over\rwritten\r\n"},
        {"a byte more than the largest", std::string(1025, 'a')},
        {"huge", std::string(5 << 20, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteInvitation(dir);
        testsupport::WriteFile(dir / "qv7_end.dat", c.file);
        const RunResult r = RunToTheEnd(dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kCredits);
    }
    TempDir none;
    WriteInvitation(none);
    EXPECT_EQ(RunToTheEnd(none).out, kCredits) << "no farewell";
}

// What cannot be read as a regular file is passed over at once: a folder, a FIFO that no one
// writes to (an open of it that waited would wait for ever: a writer comes along after a while
// only to free the run, and the test fails then), an endless device, one with nothing in it,
// and a file this process may not read.
TEST(Farewell, NoRegularFileIsPassedOverWithoutWaiting) {
    const char* kinds[] = {"folder", "fifo", "/dev/zero", "/dev/null", "unreadable"};
    for (const char* kind : kinds) {
        SCOPED_TRACE(kind);
        TempDir dir;
        WriteInvitation(dir);
        const std::filesystem::path end = dir / "qv7_end.dat";
        const std::string k = kind;
        if (k == "folder") std::filesystem::create_directory(end);
        if (k == "fifo") {
            ASSERT_EQ(mkfifo(end.c_str(), 0600), 0);
        }
        if (k[0] == '/') std::filesystem::create_symlink(k, end);
        if (k == "unreadable") {
            if (geteuid() == 0) continue;  // root reads it all the same
            testsupport::WriteFile(end, std::string("Hidden\r\n"));
            std::filesystem::permissions(end, std::filesystem::perms::none);
        }
        std::atomic<bool> running{true}, freed{false};
        std::thread guard([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (running && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!running || k != "fifo") return;
            freed = true;
            const int fd = open(end.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        });
        const RunResult r = RunToTheEnd(dir);
        running = false;
        guard.join();
        EXPECT_FALSE(freed) << "the run waited on the FIFO";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kCredits);
    }
}
