// The host core's clock, in nanoseconds: virtual on the headless host and in tests (a wait jumps
// to its deadline), monotonic in the desktop windows, the page's own in the browser.
#pragma once

#include <algorithm>
#include <cstdint>

namespace core {

constexpr int64_t kNsPerSecond = 1000000000;
// A wait with no deadline: a moment that never comes.
constexpr int64_t kNoDeadline = INT64_MAX;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t Now() = 0;
    // Returns once Now() has reached `deadline`, or earlier where the clock finds the wait too
    // short to give the thread away for (the page's clock).
    virtual void SleepUntil(int64_t deadline) = 0;
};

// Time that passes only when waited for.
class VirtualClock final : public Clock {
  public:
    int64_t Now() override { return now_; }
    void SleepUntil(int64_t deadline) override { now_ = std::max(now_, deadline); }
    // Something outside the host took `ns` (a window appearing, a slow present).
    void Pass(int64_t ns) { now_ += ns; }

  private:
    int64_t now_ = 0;
};

// Dots of the machine's 25.175 MHz clock to nanoseconds, rounded up, so that a sleep until
// NsOfDots(t) has always reached dot t; and nanoseconds to the last dot they have reached.
int64_t NsOfDots(uint64_t dots);
uint64_t DotsOfNs(int64_t ns);

}  // namespace core
