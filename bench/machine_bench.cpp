// The machine's own cost: how fast the virtual clock runs through retraces, the write watch of
// a picture rewritten every frame, and one palette load through the DAC ports.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "format/data_format.h"
#include "machine/machine.h"
#include "src/video/screen.h"
#include "src/video/vga.h"

namespace {

// The headless host's clock: time jumps to wherever the machine asks.
class VirtualClock : public pc::Host {
  public:
    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override { now_ = std::max(now_, time); }
    void WaitForKey(pc::Machine&) override {}
    void ModeChanged(pc::Machine&, bool) override {}
    void RetraceStarted(pc::Machine&, uint64_t) override {}

  private:
    uint64_t now_ = 0;
};

struct MachineInGraphicsMode {
    MachineInGraphicsMode() : machine({}, clock) {
        pc::Install(&machine);
        screen = qv7::InitScreen(640, 480);
    }
    ~MachineInGraphicsMode() { pc::Install(nullptr); }
    VirtualClock clock;
    pc::Machine machine;
    uint8_t* screen;  // the linear frame buffer
};

// A 100,000-retrace run of a program that does nothing but wait for the retrace.
void BM_VirtualRetraces(benchmark::State& state) {
    MachineInGraphicsMode pc;
    constexpr int kRetraces = 100000;
    for (auto _ : state) {
        for (int i = 0; i < kRetraces; ++i) qv7::WaitRetrace();
    }
    state.SetItemsProcessed(state.iterations() * kRetraces);
    state.counters["retraces/s"] =
        benchmark::Counter(double(state.iterations()) * kRetraces, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VirtualRetraces)->Unit(benchmark::kMillisecond);

// The still info viewer's frame as the write watch sees it: the program rewrites its text
// window's 58 pages as they were, and a host takes the rows that may have changed and says it
// looked. The faults after the pages are protected again, spread over the frames, are the cost.
void BM_WatchedTextWindowRewritten(benchmark::State& state) {
    MachineInGraphicsMode pc;
    pc.machine.WatchVideoWrites();
    std::vector<uint8_t> window(qv7::kTextWindowBytes, 7);
    for (auto _ : state) {
        std::memcpy(pc.screen + qv7::kTextWindowStart, window.data(), window.size());
        benchmark::DoNotOptimize(pc.machine.WatchedPicture().rows);
        pc.machine.PictureSeen();
    }
}
BENCHMARK(BM_WatchedTextWindowRewritten)->Unit(benchmark::kMicrosecond);

void BM_SetPalette(benchmark::State& state) {
    MachineInGraphicsMode pc;
    uint8_t pal[768];
    for (int i = 0; i < 768; ++i) pal[i] = uint8_t(i % 64);
    for (auto _ : state) {
        qv7::SetPalette(pal);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetPalette)->Unit(benchmark::kMicrosecond);

}  // namespace
