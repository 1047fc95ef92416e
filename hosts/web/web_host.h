// The web host: the machine's picture in the page's canvas, taken at each emulated retrace
// start, the retraces paced by the page's clock (performance.now(), 59.94 Hz), keys from the
// page. One thread: the program's retrace wait yields to the browser (ASYNCIFY) once a frame, or
// once for the retraces at which the picture is not expected to change (hosts/pacing), and
// everything here runs inside the machine's calls while the program waits.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/keyboard/key_script.h"
#include "hosts/pacing/retrace_sleeps.h"
#include "hosts/show/show_schedule.h"
#include "machine/machine.h"

namespace web {

// The page's test mode: a virtual clock as on the headless host, a key script, and retraces at
// which the run holds until the page resumes it.
struct TestMode {
    bool on = false;
    std::vector<keyboard::ScheduledKey> keys;  // in the order given
    std::vector<uint64_t> holds;
};

class WebHost : public pc::Host {
  public:
    // A show (`times` given): the show's keys typed at the retraces it chooses.
    WebHost(TestMode test, std::optional<show::ShowTimes> times);

    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override;
    void WaitForKey(pc::Machine& m) override;
    void ModeChanged(pc::Machine& m, bool graphics) override;
    void RetraceStarted(pc::Machine& m, uint64_t n) override;

    // A key from the page, while the program has yielded: typed at once, or during a sleep past
    // retraces kept for the retrace that is due when the program wakes. True when the page is
    // to end the sleep now.
    bool KeyCame(pc::Machine& m, pc::Keystroke key);

  private:
    // True when the canvas changed.
    bool Present(const pc::VisiblePicture& picture);
    // The sleep past the retraces before `wake` (the machine's time), which a key ends early.
    void SleepPast(uint64_t wake);

    TestMode test_;
    keyboard::KeySchedule keys_;
    std::optional<show::ShowSchedule> show_;
    double origin_;     // performance.now() milliseconds at time 0
    uint64_t now_ = 0;  // the machine's time, in dots
    double lastYield_;  // when the page last had the thread
    pacing::RetraceSleeps sleeps_;
    bool sleepingPast_ = false;
    std::vector<pc::Keystroke> keysAwake_;  // came during the sleep, for the retrace then due
    uint8_t rgb_[pc::kDacBytes] = {};       // the DAC widened, as the canvas shows it
    uint64_t dacChanges_ = UINT64_MAX;
    std::vector<uint8_t> shown_;  // the indices the canvas shows
    bool valid_ = false;          // the canvas shows shown_ through rgb_
};

}  // namespace web
