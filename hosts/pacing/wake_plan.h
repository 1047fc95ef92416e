// When a host paced by a real clock next wakes. Waking at every retrace start costs a wake-up
// sixty times a second even while the picture stands still. With this plan a host sleeps past
// the retraces at which no change of the picture is expected and, once awake, runs them at once
// without showing them: what they showed is past, and the machine's time and the program's run
// are those of a wake at each retrace. The host's news (a key, the window's events, Ctrl-C) end
// such a sleep at once, and a key is then seen at the retrace it would have been seen at anyway.
// Only a picture that changes sooner than expected is shown late, by less than the sleep.
//
// What is expected, at a retrace shown:
// - a key waits, or nothing is known yet: a change at the next retrace;
// - after a change: none sooner than the shortest of the last gaps between changes (the
//   frames of an animation), and a sleep of at most kLongestCadenceSleep retraces;
// - a picture still for kStillRetraces or longer: none for a quarter of the time it has stood
//   still, at most kLongestStillSleep retraces.
#pragma once

#include <cstdint>

namespace pacing {

constexpr uint64_t kLongestCadenceSleep = 4;
constexpr uint64_t kStillRetraces = 60;      // a second
constexpr uint64_t kLongestStillSleep = 30;  // half a second
constexpr int kGapsRemembered = 4;

class WakePlan {
  public:
    // Nothing is known of the pictures before retrace `n` (a mode set, a hold).
    void Restart(uint64_t n);
    // Retrace `n` was shown; `changed`: the screen changed with it; `keyWaiting`: the program
    // has a key to react to; `due`: a retrace to be shown on time whatever is expected (a
    // show's next key). The retrace to wake for next, after `n`.
    uint64_t Shown(uint64_t n, bool changed, bool keyWaiting, uint64_t due = UINT64_MAX);

  private:
    uint64_t Expected(uint64_t n, bool changed, bool keyWaiting);

    uint64_t lastChange_ = 0;              // the retrace of the last change, or of the restart
    uint64_t gaps_[kGapsRemembered] = {};  // between the last changes, 0: not known
    int nextGap_ = 0;
};

}  // namespace pacing
