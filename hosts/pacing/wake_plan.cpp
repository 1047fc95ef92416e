// The wake plan's expectations.
#include "hosts/pacing/wake_plan.h"

#include <algorithm>
#include <iterator>

namespace pacing {

void WakePlan::Restart(uint64_t n) {
    lastChange_ = n;
    // Zeroed gaps count as not known, so nextGap_ may stay where it is: the ring refills from any
    // slot.
    std::fill(std::begin(gaps_), std::end(gaps_), 0);
}

uint64_t WakePlan::Shown(uint64_t n, bool changed, bool keyWaiting, uint64_t due) {
    // A `due` already past still gives n + 1.
    return std::min(Expected(n, changed, keyWaiting), std::max(n + 1, due));
}

uint64_t WakePlan::Expected(uint64_t n, bool changed, bool keyWaiting) {
    if (keyWaiting) {
        Restart(n);
        return n + 1;
    }
    if (changed) {
        gaps_[nextGap_] = n - lastChange_;
        nextGap_ = (nextGap_ + 1) % kGapsRemembered;
        lastChange_ = n;
    }
    const uint64_t still = n - lastChange_;
    // Still for 60 retraces gives a sleep of 15; from 120 on the cap of 30 holds.
    if (still >= kStillRetraces) return n + std::min(kLongestStillSleep, still / 4);
    const uint64_t shortest = *std::min_element(std::begin(gaps_), std::end(gaps_));
    // One slot still 0 makes the minimum 0, so no cadence is used before four changes have
    // followed a restart.
    if (shortest == 0) return n + 1;
    return std::max(n + 1, std::min(lastChange_ + shortest, n + kLongestCadenceSleep));
}

}  // namespace pacing
