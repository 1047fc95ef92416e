// A show's memory over many runs: the default demo shown again and again on the virtual clock,
// each run on a fresh machine, with nobody at the keyboard. The peak resident memory after the
// 2nd run and after the last must stay within a megabyte of each other.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "hosts/core/host_core.h"

namespace {

// A screen that shows nothing, for the host core's show on its virtual clock.
class NoScreen : public core::Screen {
  public:
    bool IsOpen() const override { return true; }
    void Open(const pc::VisiblePicture&) override {}
    void Close(const core::ShownPicture&, uint64_t) override {}
    bool Show(const core::ShownPicture&, const core::Change& change, uint64_t) override {
        return change.Any();
    }
};

long PeakResidentKb() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// 100 runs with the tests' times (Space after 2 s, a step every 0.5 s); the program's credits
// go to /dev/null meanwhile.
void BM_ShowMemoryOver100Runs(benchmark::State& state) {
    constexpr int kRuns = 100;
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(QV7_DEMO_DIR);
    std::fflush(stdout);
    const int savedStdout = dup(1);
    std::freopen("/dev/null", "w", stdout);
    long second = 0, last = 0;
    for (auto _ : state) {
        core::VirtualClock clock;
        NoScreen screen;
        core::HostCore host(clock, screen, {});
        int runs = 0;
        const int status = host.RunShow({2, 0.5}, {}, [&] {
            if (++runs == 2) second = PeakResidentKb();
            return runs < kRuns;
        });
        last = PeakResidentKb();
        if (status != 0 || runs != kRuns) state.SkipWithError("the show ended early");
    }
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
    std::filesystem::current_path(home);
    state.counters["peak_kb_run2"] = double(second);
    state.counters["peak_kb_run100"] = double(last);
    state.counters["growth_kb"] = double(last - second);
}
BENCHMARK(BM_ShowMemoryOver100Runs)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
