// Which of the machine's retraces a host paced by a real clock sleeps past, in the machine's
// time: the wake the plan asks for after each retrace shown, and the times that came while the
// host slept. The host sleeps on its own clock; the retraces before the one due when it woke are
// then run at once, with nothing shown.
#pragma once

#include <cstdint>

#include "hosts/pacing/wake_plan.h"
#include "machine/machine.h"

namespace pacing {

class RetraceSleeps {
  public:
    // A mode set: the clock starts anew, nothing is known of the pictures, no time is past.
    void Start();
    // A hold ended at retrace `n`: nothing is known of the pictures before it.
    void Restart(uint64_t n) { plan_.Restart(n); }
    // The planned sleep is dropped (text mode has no retraces to sleep past).
    void Drop() { wakeAt_ = 0; }
    // Retrace `n` was shown (`changed`, `keyWaiting`, `due` as WakePlan::Shown takes them): the
    // next wait sleeps until the retrace to wake for, when that is not the next.
    void Plan(const pc::Machine& m, uint64_t n, bool changed, bool keyWaiting, uint64_t due);
    // A wait for the machine's time `time` begins: the later time to sleep until first, or 0
    // when none is planned. Either way the plan is taken.
    uint64_t TakeWake(uint64_t time);
    // The sleep lasted until its wake: the times up to `wake` are past.
    void SleptUntil(uint64_t wake) { sleptThrough_ = wake; }
    // The sleep ended early, when the machine's time `reached` had come.
    void WokeAt(uint64_t reached);
    // The machine's time `time` came while the host slept: a wait for it ends at once.
    bool CameAsleep(uint64_t time) const { return time <= sleptThrough_; }
    // Retrace `n` is past: the one after it also came while the host slept, so it is not shown.
    bool Past(const pc::Machine& m, uint64_t n) const {
        return CameAsleep(m.RetraceStartTime(n + 1));
    }

  private:
    WakePlan plan_;
    uint64_t wakeAt_ = 0;        // the retrace start to sleep until at the next wait, if later
    uint64_t sleptThrough_ = 0;  // the machine's times up to this one came while asleep
};

}  // namespace pacing
