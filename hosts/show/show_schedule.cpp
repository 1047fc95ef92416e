// The show's keys, typed at retraces of the run, and the values of its options.
#include "hosts/show/show_schedule.h"

#include <algorithm>
#include <cmath>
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

// Digits with at most one decimal point ("2", "0.5", "2.50"), read as the quotient of two exact
// integers, so the value is the nearest double as strtod gives it; strtod itself would bring
// the C library's whole float parser into the page. Digits past what a double holds exactly are
// dropped.
std::optional<double> ParseSeconds(const std::string& value) {
    constexpr uint64_t kExact = uint64_t{1} << 53;
    uint64_t digits = 0, divisor = 1;
    bool point = false, any = false;
    for (const char c : value) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        any = true;
        if (digits > (kExact - 9) / 10 || (point && divisor > kExact / 10)) {
            if (point) continue;
            return std::nullopt;  // far past the longest show anyway
        }
        digits = digits * 10 + uint64_t(c - '0');
        if (point) divisor *= 10;
    }
    if (!any) return std::nullopt;
    return double(digits) / double(divisor);
}

}  // namespace

SecondsOption ParseSecondsOption(const std::string& option, const std::string& value) {
    const bool fromZero = option == "--intro";
    const std::optional<double> parsed = ParseSeconds(value);
    const double seconds = parsed ? *parsed : 0;
    if (!parsed || seconds > kLongestSeconds || (!fromZero && seconds <= 0)) {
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

uint64_t ShowSchedule::NextKeyDue() const {
    if (phase_ == Phase::kDone) return UINT64_MAX;
    return checkAt_ ? checkAt_ : next_;
}

}  // namespace show
