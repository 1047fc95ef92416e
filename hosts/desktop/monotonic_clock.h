// The desktop hosts' clock: the system's monotonic clock, whose sleeps end at their deadline.
#pragma once

#include "hosts/core/clock.h"
#include "hosts/desktop/system.h"

namespace desktop {

class MonotonicClock final : public core::Clock {
  public:
    MonotonicClock() { PrepareSleeps(); }
    int64_t Now() override { return MonotonicNs(); }
    // A signal may end a sleep early: it sleeps again until the deadline.
    void SleepUntil(int64_t deadline) override {
        while (MonotonicNs() < deadline) SleepUntilNs(deadline);
    }
};

}  // namespace desktop
