// The show's keys, typed at retraces of the run, and the values of its options.
#include "hosts/show/show_schedule.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hosts/keyboard/pc_keys.h"

namespace show {

namespace {

// A key taken at retrace n shows on the screen from retrace n + 1 (the viewer copies its window
// after the wait that follows); one more for a program that takes a retrace longer.
constexpr uint64_t kEffectRetraces = 2;

uint64_t RetracesOf(double seconds) {
    return uint64_t(std::llround(seconds * double(pc::kDotClockHz) / double(pc::kFrameTicks)));
}

pc::Keystroke Key(const char* name) {
    return *keyboard::KeyByName(name);
}

}  // namespace

SecondsOption ParseSecondsOption(const std::string& option, const std::string& value) {
    const bool fromZero = option == "--intro";
    const char* text = value.c_str();
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    const bool digits =
        !value.empty() && value.find_first_not_of("0123456789.") == std::string::npos;
    if (!digits || end != text + value.size() || seconds > kLongestSeconds ||
        (!fromZero && seconds <= 0)) {
        const std::string longest = std::to_string(int(kLongestSeconds));
        return {0, option + " wants seconds " +
                       (fromZero ? "from 0 to " + longest : "above 0, up to " + longest) +
                       ", not '" + value + "'"};
    }
    return {seconds, ""};
}

ShowSchedule::ShowSchedule(ShowTimes times)
    : intro_(RetracesOf(times.intro)),
      step_(std::max<uint64_t>(1, RetracesOf(times.step))),
      hold_(RetracesOf(kEndHoldSeconds)),
      before_(pc::kVisibleBytes) {}

void ShowSchedule::Start() {
    phase_ = Phase::kIntro;
    keySeen_ = ownKey_ = stepped_ = false;
    next_ = intro_;
    checkAt_ = 0;
}

pc::Keystroke ShowSchedule::Type(pc::Machine& m, pc::Keystroke key) {
    m.TypeKey(key);
    keySeen_ = ownKey_ = true;
    return key;
}

std::optional<pc::Keystroke> ShowSchedule::RetraceStarted(pc::Machine& m, uint64_t n) {
    const bool waiting = m.KeyWaitingInBuffer();
    if (waiting && !keySeen_) ownKey_ = false;  // a person's key
    if (keySeen_ && !waiting) {                 // the program took the key
        if (phase_ == Phase::kIntro) {
            phase_ = Phase::kViewer;
            next_ = n + step_;
        } else if (!ownKey_ && phase_ != Phase::kDone) {
            phase_ = Phase::kViewer;  // the schedule goes on from where the person left it
            checkAt_ = 0;
            next_ = n + step_;
        } else if (stepped_) {
            checkAt_ = n + kEffectRetraces;
        }
        stepped_ = false;
    }
    keySeen_ = waiting;
    if (waiting) return std::nullopt;
    const pc::VisiblePicture picture = m.Picture();
    if (checkAt_ && n >= checkAt_) {
        checkAt_ = 0;
        if (std::memcmp(before_.data(), picture.pixels, before_.size()) == 0) {
            phase_ = Phase::kHold;  // the end of the text
            next_ = n + hold_;
        }
    }
    if (checkAt_ || n < next_) return std::nullopt;
    switch (phase_) {
        case Phase::kIntro:
            return Type(m, Key("Space"));
        case Phase::kViewer:
            std::memcpy(before_.data(), picture.pixels, before_.size());
            stepped_ = true;
            next_ = n + step_;
            return Type(m, Key("Down"));
        case Phase::kHold:
            phase_ = Phase::kDone;
            return Type(m, Key("Esc"));
        case Phase::kDone:
            break;
    }
    return std::nullopt;
}

}  // namespace show
