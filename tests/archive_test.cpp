// End-to-end runs over the data archive: the font exit, damaged archives cut inside each block,
// and the content that must not matter (extra bytes, the palette block, frame 10, seeking).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "dumps.h"
#include "format/data_format.h"
#include "support.h"

using testsupport::RunResult;
using testsupport::TempDir;

namespace {

// A run through the intro and the viewer, with the pictures of chosen retraces kept.
const std::vector<std::string> kTour = {"--keys",      "40:Space,80:Down,100:Esc",
                                        "--dump",      "10:intro10.dump",
                                        "--dump",      "31:intro31.dump",
                                        "--dump",      "90:viewer.dump",
                                        "--last-dump", "last.dump"};

// What a run gave back, with its dumped pictures in the order Tour reads them, so two outcomes
// compare index by index.
struct Outcome {
    RunResult run;
    std::vector<std::vector<uint8_t>> dumps;
};

// Plays the kTour keys in a folder that already holds the data files, then reads the four dumps
// back from that same folder. The names here must match those in kTour.
Outcome Tour(const TempDir& dir) {
    Outcome o{testsupport::RunHeadless(dir, kTour), {}};
    for (const char* name : {"intro10.dump", "intro31.dump", "viewer.dump", "last.dump"})
        o.dumps.push_back(testsupport::ReadFile(dir / name));
    return o;
}

void WriteInfo(const TempDir& dir) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "Line " + std::to_string(i) + " of the info text\r\n";
    testsupport::WriteFile(dir / "qv7_inf.dat", text);
}

}  // namespace

TEST(Archive, RefusedFontBufferEndsWithStatusTwo) {
    TempDir dir;
    testsupport::WriteFile(dir / "qv7_inv.dat",
                           testsupport::BuildArchive(testsupport::SampleArchive()));
    // The log goes to standard output as well, so the machine's lines and the program's message
    // share one stream and their positions in it give their order.
    const RunResult r =
        testsupport::RunHeadless(dir, {"--refuse-alloc", "1", "--log", "/dev/stdout"});
    EXPECT_EQ(r.status, 2);
    const size_t text = r.out.find("mode: 0003h set");
    ASSERT_NE(text, std::string::npos);
    EXPECT_GT(r.out.find("ERROR : Couldn't load font!"), text);
    // Without the log the output is the message alone, so its text can be compared whole.
    const RunResult plain = testsupport::RunHeadless(dir, {"--refuse-alloc", "1"});
    EXPECT_EQ(plain.out, "ERROR : Couldn't load font!\n\r");
}

// Each case keeps the first `length` bytes of a good archive and names the block that must be
// reported. A cut on a boundary counts against the block that follows: kFontBlockBytes leaves a
// whole font and no palette byte, so the palette block is blamed.
TEST(Archive, CutInsideEachBlockIsReportedWithItsName) {
    const auto archive = testsupport::BuildArchive(testsupport::SampleArchive());
    struct Case {
        uint32_t length;
        std::string block;
    };
    std::vector<Case> cases = {{0, "font"},
                               {100, "font"},
                               {qv7::kFontBlockBytes, "palette block"},
                               {qv7::kPaletteBlockOffset + 767, "palette block"},
                               {qv7::kTitleOffset + 1, "title picture"},
                               {qv7::kBackgroundOffset, "background picture"},
                               {qv7::kArchiveBytes - 1, "background picture"}};
    // Every frame block is cut 5 bytes in. For k = 2 frames 0 and 1 are whole and the third block
    // holds 5 bytes, so the message must say "frame 2".
    for (uint32_t k = 0; k < qv7::kFrameBlockCount; ++k)
        cases.push_back(
            {qv7::kFramesOffset + k * qv7::kFrameBlockBytes + 5, "frame " + std::to_string(k)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TempDir dir;
        // A length of 0 gives an empty file, which is still found and opened, so it is reported as
        // damaged and not as absent.
        testsupport::WriteFile(dir / "qv7_inv.dat",
                               std::vector<uint8_t>(archive.begin(), archive.begin() + c.length));
        const std::string message = "ERROR : qv7_inv.dat is damaged (" + c.block + ")...\n\r";
        const RunResult r = testsupport::RunHeadless(dir, {"--keys", "5:Esc"});
        EXPECT_EQ(r.status, 7);
        EXPECT_EQ(r.out, message);
        // Text mode is back before the message, and a loaded font is released.
        const RunResult logged =
            testsupport::RunHeadless(dir, {"--keys", "5:Esc", "--log", "/dev/stdout"});
        const size_t text = logged.out.find("mode: 0003h set");
        ASSERT_NE(text, std::string::npos);
        EXPECT_GT(logged.out.find(message), text);
        if (c.block != "font") {
            // The search begins at the mode switch, so the font's release must come after the
            // return to text mode. A cut inside the font block is left out of this check.
            EXPECT_NE(logged.out.find("heap: block of 4106 bytes freed", text), std::string::npos);
        }
    }
}

// Devices in place of the archive: one with no data is an archive damaged at its font, one of
// endless zeros an archive of blank blocks, read to its end and shown as usual.
TEST(Archive, DevicesAreReadLikeFiles) {
    struct Case {
        const char* device;
        int status;
        std::string out;
        const char* held;  // the machine's last words on the heap
    };
    const Case cases[] = {
        {"/dev/null", 7, "ERROR : qv7_inv.dat is damaged (font)...\n\r",
         "heap: 1 requests, 0 blocks (0 bytes) still held"},
        {"/dev/zero", 0, testsupport::kCredits, "heap: 17 requests, 0 blocks (0 bytes) still held"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        TempDir dir;
        // The link carries the archive's name, so the program opens the device through its usual
        // path.
        std::filesystem::create_symlink(c.device, dir / "qv7_inv.dat");
        WriteInfo(dir);
        // The log goes to a file here, which leaves standard output to the program and lets it be
        // compared exactly.
        const RunResult r =
            testsupport::RunHeadless(dir, {"--keys", "5:Space,10:Esc", "--log", "log.txt"});
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        const std::vector<uint8_t> log = testsupport::ReadFile(dir / "log.txt");
        const std::string text(log.begin(), log.end());
        EXPECT_NE(text.find("mode: 0003h set"), std::string::npos);
        EXPECT_NE(text.find(c.held), std::string::npos);
    }
}

// A reference run fixes the output and the four pictures; each variant of the archive must then
// reproduce both.
TEST(Archive, ContentThatMustNotMatter) {
    const testsupport::ArchiveParts parts = testsupport::SampleArchive();
    TempDir reference;
    testsupport::WriteFile(reference / "qv7_inv.dat", testsupport::BuildArchive(parts));
    WriteInfo(reference);
    const Outcome expected = Tour(reference);
    // Stops here if the reference failed, since a variant failing in the same way would otherwise
    // match it.
    ASSERT_EQ(expected.run.status, 0) << expected.run.err;

    struct Variant {
        const char* name;
        std::vector<uint8_t> archive;
    };
    std::vector<Variant> variants;
    auto longer = testsupport::BuildArchive(parts);
    // The extra bytes lie after the last block, beyond what the archive's layout covers.
    longer.resize(longer.size() + 5000, 0xC7);
    variants.push_back({"longer archive", longer});
    auto other = parts;
    // Both changes alter every byte they touch: an exclusive or with 0x5A turns 0 into 0x5A, and
    // adding 99 wraps at 256, so 200 becomes 43.
    for (auto& b : other.paletteBlock) b = uint8_t(b ^ 0x5A);
    for (auto& b : other.frames[10]) b = uint8_t(b + 99);
    variants.push_back({"palette block and frame 10", testsupport::BuildArchive(other)});
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        TempDir dir;
        testsupport::WriteFile(dir / "qv7_inv.dat", v.archive);
        WriteInfo(dir);
        const Outcome got = Tour(dir);
        EXPECT_EQ(got.run.status, 0);
        EXPECT_EQ(got.run.out, expected.run.out);
        EXPECT_TRUE(got.dumps == expected.dumps);
    }
}

TEST(Archive, ReadsFromAStreamThatCannotSeek) {
    const auto archive = testsupport::BuildArchive(testsupport::SampleArchive());
    TempDir reference;
    testsupport::WriteFile(reference / "qv7_inv.dat", archive);
    WriteInfo(reference);
    const Outcome expected = Tour(reference);

    TempDir dir;
    WriteInfo(dir);
    ASSERT_EQ(mkfifo((dir / "qv7_inv.dat").c_str(), 0600), 0);
    signal(SIGPIPE, SIG_IGN);
    // Opened for reading and writing, the FIFO takes its first bytes before the run opens it, so
    // that the machine finds something to read at its first look and no retrace passes waiting
    // for the writer, however late the writing thread gets the processor.
    const int fd = open((dir / "qv7_inv.dat").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const size_t first = 4096;  // a pipe holds at least a page
    ASSERT_EQ(write(fd, archive.data(), first), ssize_t(first));
    std::thread writer([&] {
        size_t done = first;
        while (done < archive.size()) {
            const ssize_t n = write(fd, archive.data() + done, archive.size() - done);
            if (n <= 0) break;
            done += size_t(n);
        }
        close(fd);
    });
    const Outcome got = Tour(dir);
    writer.join();
    EXPECT_EQ(got.run.status, 0);
    EXPECT_EQ(got.run.out, expected.run.out);
    EXPECT_TRUE(got.dumps == expected.dumps);
}

// Data files that never come: a FIFO nobody writes is waited for a few seconds with one line
// on stderr, then taken as a file that cannot be read (no archive: a silent end; no info text:
// no viewer); the headless host's retrace limit ends the wait sooner.
TEST(Archive, AFifoWithNoWriterIsWaitedForAndThenUnreadable) {
    // `fifo` is the name the FIFO gets in the folder. The second case spells it in capitals, yet
    // the expected message has the lower-case name.
    struct Case {
        const char* fifo;
        std::vector<std::string> args;
        int status;
        std::string out, err;
    };
    const std::string waiting = " has nothing to read yet; waiting at most 3 seconds\n";
    const Case cases[] = {
        {"qv7_inv.dat", {}, 0, "", "machine: qv7_inv.dat" + waiting},
        {"QV7_INF.DAT",
         {"--keys", "5:Space,400:Esc"},
         0,
         testsupport::kCredits,
         "machine: qv7_inf.dat" + waiting},
        {"qv7_inv.dat",
         {"--max-retraces", "30"},
         124,
         "",
         "machine: qv7_inv.dat" + waiting +
             "qv7inv-headless: run stopped at retrace 30: the retrace limit was reached\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fifo);
        TempDir dir;
        testsupport::WriteFile(dir / "qv7_inv.dat",
                               testsupport::BuildArchive(testsupport::SampleArchive()));
        WriteInfo(dir);
        // The regular file gives way to the FIFO; the first letter's case tells which one. For the
        // archive mkfifo would fail on an existing name, and for QV7_INF.DAT the lower-case file
        // would be found first and the FIFO never opened.
        std::filesystem::remove(dir / (c.fifo[0] == 'q' ? "qv7_inv.dat" : "qv7_inf.dat"));
        ASSERT_EQ(mkfifo((dir / c.fifo).c_str(), 0600), 0);
        const RunResult r = testsupport::RunHeadless(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // Standard error is compared whole, so the waiting line must appear exactly once.
        EXPECT_EQ(r.err, c.err);
    }
}
