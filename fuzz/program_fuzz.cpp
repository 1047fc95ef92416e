// Fuzz target: the whole program on the machine, one run per input and all in one process. The
// input makes the data archive (the default demo's, cut short and overwritten), the info text,
// a key script and the PC's memory (fuzz_case.h). The program's ends come back through the
// seam to the hosts' one run function, and the machine releases what a run left. Each run must end
// without a machine fault, in text mode, with one of the program's statuses, and after a normal end
// with nothing left on the heap.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "format/data_format.h"
#include "fuzz/fuzz_case.h"
#include "hosts/core/run.h"
#include "machine/machine.h"
#include "src/program.h"

namespace {

// A run still going at this retrace, with Esc typed at every retrace since the script ended,
// is a program that does not end.
constexpr uint64_t kRetraceLimit = 400;
constexpr uint8_t kEsc = 0x01;

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "program_fuzz: %s\n", what);
    std::abort();
}

// A virtual clock that moves only while the program waits; the script's keys at their
// retraces, then Esc at every retrace, as a host that is closed types it until the end.
class ScriptHost : public pc::Host {
  public:
    explicit ScriptHost(const std::vector<fuzz::ScriptedKey>& keys) : keys_(keys) {}
    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override { now_ = std::max(now_, time); }
    void WaitForKey(pc::Machine& m) override {
        if (!m.Graphics()) Finding("the program waits for a key in text mode");
        m.AdvanceTo(m.RetraceStartTime(m.Retraces() + 1));
    }
    void ModeChanged(pc::Machine&, bool) override {}
    void RetraceStarted(pc::Machine& m, uint64_t n) override {
        while (next_ < keys_.size() && keys_[next_].retrace <= n) {
            m.TypeKey({keys_[next_++].scan, 0});
        }
        if (next_ == keys_.size()) m.TypeKey({kEsc, 0x1B});
        if (n >= kRetraceLimit) Finding("the program still runs with Esc typed at every retrace");
    }

  private:
    const std::vector<fuzz::ScriptedKey>& keys_;
    size_t next_ = 0;
    uint64_t now_ = 0;
};

void WriteOrRemove(const char* name, bool present, const std::vector<uint8_t>& bytes) {
    if (!present) {
        unlink(name);
        return;
    }
    // An empty vector may hold no buffer at all, which fwrite must not be given.
    FILE* file = std::fopen(name, "wb");
    const bool written =
        file && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    if (!written || std::fclose(file) != 0) {
        std::perror(name);
        std::exit(2);
    }
}

std::string folder;

void RemoveFolder() {
    unlink(qv7::kArchiveName);
    unlink(qv7::kInfoName);
    if (chdir("/") == 0) rmdir(folder.c_str());
}

}  // namespace

// The runs take place in a private folder; what the program prints goes nowhere.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed /dev/shm if there is one: the two files are written for every run.
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp || !*tmp) tmp = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(tmp) + "/qv7-program-fuzz.XXXXXX";
    if (!mkdtemp(path.data()) || chdir(path.c_str()) != 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    folder = path;
    std::atexit(RemoveFolder);
    if (!std::freopen("/dev/null", "w", stdout)) std::exit(2);
    fuzz::DemoArchive();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzCase c = fuzz::MakeCase(data, size, fuzz::DemoArchive());
    WriteOrRemove(qv7::kArchiveName, c.haveArchive, c.archive);
    WriteOrRemove(qv7::kInfoName, c.haveInfo, c.info);

    ScriptHost host(c.keys);
    pc::MachineConfig config;
    config.extendedMegabytes = c.memoryMegabytes;
    config.refuseAlloc = c.refuseAlloc;
    // The machine as the run left it.
    struct Left final : core::RunWatch {
        void Ended(pc::Machine& m) override {
            graphics = m.Graphics();
            heapBlocks = m.HeapBlocks();
        }
        bool graphics = false;
        uint64_t heapBlocks = 0;
    } left;
    const core::RunEnd end = core::RunProgram(host, std::move(config), &left);
    if (end.fault) Finding("the machine stopped the run on a fault");
    if (end.status < qv7::kStatusNormal || end.status > qv7::kStatusLastError)
        Finding("an exit status the program does not have");
    if (left.graphics) Finding("the run ended in a graphics mode");
    if (end.status == qv7::kStatusNormal && left.heapBlocks != 0)
        Finding("a normal end left heap blocks held");
    return 0;
}
