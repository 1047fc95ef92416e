// The unattended show: the keys a host types for nobody at the keyboard, and the options that
// time them. The intro runs for its time, then Space; the viewer takes Down at every step until
// a step changes nothing on the screen (the end of the text), which is held, then Esc. Keys a
// person types reach the program as usual, and the schedule goes on from where the program is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace show {

// The times of a show, in seconds, as --intro and --step give them.
struct ShowTimes {
    double intro = 15;  // the intro, until Space
    double step = 2.5;  // between two steps of the viewer: about reading pace for two lines
};
constexpr double kEndHoldSeconds = 5;  // the end of the text, until Esc
constexpr double kLongestSeconds = 3600;

// The value of --intro (from 0) or --step (above 0) given as `option`: decimal seconds up to
// kLongestSeconds, or the option's message (without the host's name) for anything else.
struct SecondsOption {
    double seconds = 0;
    std::string error;  // empty when the value is good
};
SecondsOption ParseSecondsOption(const std::string& option, const std::string& value);

class ShowSchedule {
  public:
    explicit ShowSchedule(ShowTimes times);

    // A run's graphics mode was set: its intro starts.
    void Start();
    // Retrace `n` of the run started and the host has put a person's keys in the buffer: the
    // schedule's key when one is due, which it has typed (none otherwise).
    std::optional<pc::Keystroke> RetraceStarted(pc::Machine& m, uint64_t n);
    // The first retrace at which it may type a key (UINT64_MAX: none comes), for a host that
    // sleeps past retraces: that one is to be shown on time.
    uint64_t NextKeyDue() const;

  private:
    enum class Phase { kIntro, kViewer, kHold, kDone };
    pc::Keystroke Type(pc::Machine& m, pc::Keystroke key);

    uint64_t intro_, step_, hold_;  // in retraces
    Phase phase_ = Phase::kIntro;
    bool keySeen_ = false;         // the buffer held a key at the last retrace, or one was typed
    bool ownKey_ = false;          // that key is the schedule's
    bool stepped_ = false;         // the key taken was a step, whose effect is still to be seen
    uint64_t next_ = 0;            // the retrace of the next key due (intro, step or hold)
    uint64_t checkAt_ = 0;         // the retrace at which the step's effect shows; 0: none to see
    std::vector<uint8_t> before_;  // the picture before the step
};

}  // namespace show
