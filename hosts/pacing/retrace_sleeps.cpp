// The retraces slept past, kept in the machine's time.
#include "hosts/pacing/retrace_sleeps.h"

#include <algorithm>

namespace pacing {

// Keeps one planned wake and a mark of how far sleep has reached, both in machine time; Plan sets
// the wake and TakeWake consumes it.
void RetraceSleeps::Start() {
    plan_.Restart(0);
    wakeAt_ = sleptThrough_ = 0;
}

void RetraceSleeps::Plan(const pc::Machine& m, uint64_t n, bool changed, bool keyWaiting,
                         uint64_t due) {
    const uint64_t wake = plan_.Shown(n, changed, keyWaiting, due);
    // After retrace 10, a wake at 11 plans no sleep; 13 stores that retrace's start.
    wakeAt_ = wake > n + 1 ? m.RetraceStartTime(wake) : 0;
}

uint64_t RetraceSleeps::TakeWake(uint64_t time) {
    const uint64_t wake = wakeAt_ > time ? wakeAt_ : 0;
    wakeAt_ = 0;
    return wake;
}

void RetraceSleeps::WokeAt(uint64_t reached) {
    // An early wake cannot move the mark back.
    sleptThrough_ = std::max(sleptThrough_, reached);
}

}  // namespace pacing
