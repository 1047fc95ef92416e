// The program run again in the same process, as the fuzz target and the unit tests run it:
// after ResetProgram, a run that follows another, with other data and another ending, shows
// and writes exactly what the same run does in a fresh process of the headless host.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dumps.h"
#include "format/data_format.h"
#include "hosts/core/run.h"
#include "hosts/keyboard/key_script.h"
#include "machine/machine.h"
#include "src/program.h"
#include "support.h"

using testsupport::ArchiveParts;
using testsupport::Dump;
using testsupport::TempDir;

namespace {

// What a run leaves to be seen: its status, its output, the machine's log and the picture shown
// last before text mode came back (none when no retrace was seen in the graphics mode).
struct Outcome {
    int status = -1;
    std::string out;
    std::string log;
    std::optional<Dump> last;
};

// The headless host's clock and key schedule: time jumps to the next key when the program waits
// for one, and each key is typed at the start of its retrace.
class ScriptHost : public pc::Host {
  public:
    explicit ScriptHost(std::vector<keyboard::ScheduledKey> keys) : keys_(std::move(keys)) {}
    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override { now_ = std::max(now_, time); }
    void WaitForKey(pc::Machine& m) override {
        const std::optional<uint64_t> retrace = keys_.NextKeyRetrace(m);
        if (!retrace) {
            ADD_FAILURE() << "the program waits for a key the script does not have";
            throw pc::RunEnded{pc::Machine::kFaultStatus, true};
        }
        m.AdvanceTo(m.RetraceStartTime(*retrace));
    }
    void ModeChanged(pc::Machine&, bool graphics) override {
        if (!graphics && shown_) last = shown_;
    }
    void RetraceStarted(pc::Machine& m, uint64_t n) override {
        const pc::VisiblePicture picture = m.Picture();
        shown_ = Dump{{picture.pixels, picture.pixels + picture.Pixels()},
                      {picture.dac, picture.dac + pc::kDacBytes}};
        keys_.TypeDue(m, n);
    }

    std::optional<Dump> last;

  private:
    keyboard::KeySchedule keys_;
    uint64_t now_ = 0;
    std::optional<Dump> shown_;
};

// One run: the data files written into `dir`, the PC's first `refuseAlloc`-th heap request
// refused (0: none) and the key script `keys`.
struct RunCase {
    const char* name;
    std::vector<uint8_t> archive;
    std::string info;
    uint64_t refuseAlloc;
    std::string keys;
    int status;
};

void WriteData(const TempDir& dir, const RunCase& run) {
    testsupport::WriteFile(dir / qv7::kArchiveName, run.archive);
    testsupport::WriteFile(dir / qv7::kInfoName, run.info);
}

// The run in a fresh process of the headless host.
Outcome Fresh(const RunCase& run) {
    TempDir dir;
    WriteData(dir, run);
    std::vector<std::string> args = {"--refuse-alloc", std::to_string(run.refuseAlloc),
                                     "--log",          "log.txt",
                                     "--last-dump",    "last.dump"};
    if (!run.keys.empty()) args.insert(args.end(), {"--keys", run.keys});
    const testsupport::RunResult r = testsupport::RunHeadless(dir, args);
    Outcome o{r.status, r.out, {}, {}};
    const std::vector<uint8_t> log = testsupport::ReadFile(dir / "log.txt");
    o.log.assign(log.begin(), log.end());
    if (std::filesystem::exists(dir / "last.dump"))
        o.last = testsupport::ReadDump(dir / "last.dump");
    return o;
}

// The run in this process, on a machine of its own, after ResetProgram; standard output is
// caught in a file while the program runs.
Outcome InProcess(const RunCase& run) {
    TempDir dir;
    WriteData(dir, run);
    keyboard::KeyScript script;
    if (!run.keys.empty()) {
        script = keyboard::ParseKeyScript(run.keys);
        EXPECT_EQ(script.error, "");
    }
    ScriptHost host(script.keys);

    char* logText = nullptr;
    size_t logSize = 0;
    FILE* log = open_memstream(&logText, &logSize);
    pc::MachineConfig config;
    config.refuseAlloc = run.refuseAlloc;
    config.log = log;

    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::fflush(stdout);
    const int savedStdout = dup(1);
    const int outFile = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(outFile, 1);
    close(outFile);

    Outcome o;
    struct Summary final : core::RunWatch {
        void Ended(pc::Machine& m) override { m.LogSummary(); }
    } summary;
    o.status = core::RunProgram(host, std::move(config), &summary).status;

    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
    const std::vector<uint8_t> out = testsupport::ReadFile(dir / "out.txt");
    o.out.assign(out.begin(), out.end());
    std::filesystem::current_path(home);
    std::fclose(log);
    o.log.assign(logText, logSize);
    std::free(logText);
    o.last = host.last;
    return o;
}

void ExpectSame(const Outcome& got, const Outcome& fresh) {
    EXPECT_EQ(got.status, fresh.status);
    EXPECT_EQ(got.out, fresh.out);
    EXPECT_EQ(got.log, fresh.log);
    ASSERT_EQ(got.last.has_value(), fresh.last.has_value());
    if (!got.last) return;
    EXPECT_TRUE(testsupport::SamePicture(got.last->pixels, fresh.last->pixels));
    EXPECT_EQ(got.last->dac, fresh.last->dac);
}

std::string Lines(const char* word, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::string(word) + " " + std::to_string(i) + "\r\n";
    return text;
}

// A second set of data, every block and colour other than the first's.
ArchiveParts OtherArchive() {
    ArchiveParts a = testsupport::SampleArchive();
    for (uint8_t& b : a.font) b = uint8_t(~b);
    for (auto& frame : a.frames) {
        for (uint8_t& v : frame) v = uint8_t(v + 91);
    }
    for (uint8_t& v : a.title) v = uint8_t(v ^ 0x55);
    for (uint8_t& v : a.background) v = uint8_t(v + 7);
    for (uint8_t& c : a.titlePal8) c = uint8_t(255 - c);
    for (uint8_t& c : a.backgroundPal8) c = uint8_t(c ^ 0xA5);
    return a;
}

}  // namespace

// Every kind of ending, each run right after another kind with the other data. The run without
// the picture file buffer shows the background palette it never decoded: all zero in a fresh
// process, so a palette kept from the run before shows there.
TEST(Rerun, ARunAfterAnotherEqualsAFreshOne) {
    const std::vector<uint8_t> first = testsupport::BuildArchive(testsupport::SampleArchive());
    const std::vector<uint8_t> other = testsupport::BuildArchive(OtherArchive());
    std::vector<uint8_t> cut = first;
    cut.resize(qv7::kArchiveBlocks[qv7::kFirstFrameBlock + 5].offset + 100);
    // Heap requests: the font, the two pictures, 11 frames, the picture file, the text, the
    // text bitmap.
    const RunCase runs[] = {
        {"normal, scrolled", first, Lines("Line", 60), 0, "0:Space,8:Down,12:Down,16:Esc", 0},
        {"no picture file buffer", first, Lines("Text", 30), 15, "0:Space,6:Esc", 0},
        {"no text bitmap", first, Lines("Page", 10), 17, "0:Space", qv7::kStatusNoMemory3},
        {"archive cut in frame 5", cut, "", 0, "", qv7::kStatusDamagedArchive},
        {"no frame buffer", first, Lines("Row", 5), 9, "", qv7::kStatusNoMemory2},
    };
    const size_t n = std::size(runs);
    for (size_t k = 0; k < n; ++k) {
        const RunCase& run = runs[k];
        RunCase before = runs[(k + n - 1) % n];
        if (before.archive == first) before.archive = other;
        before.info = Lines("Before", 90);
        SCOPED_TRACE(std::string(run.name) + ", after " + before.name);

        const Outcome fresh = Fresh(run);
        EXPECT_EQ(fresh.status, run.status);
        InProcess(before);
        ExpectSame(InProcess(run), fresh);
    }
}
