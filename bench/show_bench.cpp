// A show's memory over many runs: the default demo shown again and again on the virtual clock,
// each run on a fresh machine, with nobody at the keyboard. The peak resident memory after the
// 2nd run and after the last must stay within a megabyte of each other.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "hosts/show/show_runs.h"
#include "hosts/show/show_schedule.h"
#include "machine/machine.h"

namespace {

// The headless host's clock with the show's keys.
class VirtualShow : public pc::Host {
  public:
    explicit VirtualShow(show::ShowTimes times) : schedule_(times) {}
    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override { now_ = std::max(now_, time); }
    void WaitForKey(pc::Machine& m) override {
        m.AdvanceTo(m.Graphics() ? m.RetraceStartTime(m.Retraces() + 1) : now_ + pc::kFrameTicks);
    }
    void ModeChanged(pc::Machine&, bool graphics) override {
        if (graphics) schedule_.Start();
    }
    void RetraceStarted(pc::Machine& m, uint64_t n) override { schedule_.RetraceStarted(m, n); }

  private:
    show::ShowSchedule schedule_;
    uint64_t now_ = 0;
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
        VirtualShow host({2, 0.5});
        int runs = 0;
        const int status = show::RunShow(host, {}, [&] {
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
