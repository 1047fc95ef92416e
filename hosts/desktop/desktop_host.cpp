// The clock, the window's life and the ending of the desktop hosts.
#include "hosts/desktop/desktop_host.h"

#include "hosts/desktop/system.h"
#include "hosts/keyboard/pc_keys.h"

namespace desktop {

namespace {

constexpr pc::Keystroke kEsc = {0x01, 0x1B};

// Dots of the 25.175 MHz clock to nanoseconds, rounded up, so that a sleep until NsOf(t) has
// always reached dot t.
int64_t NsOf(uint64_t dots) {
    const uint64_t s = dots / pc::kDotClockHz, rest = dots % pc::kDotClockHz;
    return int64_t(s) * kNsPerSecond +
           int64_t((rest * kNsPerSecond + pc::kDotClockHz - 1) / pc::kDotClockHz);
}

// Nanoseconds from 0 to the last dot they have reached.
uint64_t DotsOf(int64_t ns) {
    const uint64_t s = uint64_t(ns) / kNsPerSecond, rest = uint64_t(ns) % kNsPerSecond;
    return s * pc::kDotClockHz + rest * pc::kDotClockHz / kNsPerSecond;
}

}  // namespace

HostKey HostKeyOf(unsigned usage, unsigned modifiers, bool showing) {
    constexpr unsigned kQ = 20, kF5 = 62, kF11 = 68, kEnter = 40, kKeypadEnter = 88;
    if (usage == kF11 ||
        ((usage == kEnter || usage == kKeypadEnter) && (modifiers & keyboard::kAlt)))
        return HostKey::kFullscreen;
    if (usage == kPauseUsage) return HostKey::kPause;
    if (usage == kF5 && (modifiers & keyboard::kCtrl)) return HostKey::kScreenshot;
    if (showing && usage == kQ && (modifiers & keyboard::kCtrl)) return HostKey::kEndShow;
    return HostKey::kNone;
}

DesktopHost::DesktopHost() {
    PrepareSleeps();
    origin_ = MonotonicNs();
    CatchInterrupt();
}

// The program polls the retrace: the thread sleeps until the machine's next edge on the
// monotonic clock, and the machine's time becomes that edge. Between two waits the machine's time
// stands still, as on the headless host: what the program and this host do in between (drawing,
// presenting) takes no emulated time, so no host delay can swallow the 64 us retrace pulse. A
// wait that wakes more than a frame late moves the clock's origin on instead of rushing through
// the retraces it missed. Where the last retrace shown planned a longer sleep, the thread sleeps
// past the retraces before it, and the waits for those then end at once.
void DesktopHost::WaitUntil(uint64_t time) {
    if (time <= now_) return;
    if (const uint64_t wake = sleeps_.TakeWake(time)) SleepPast(wake);
    now_ = time;
    if (sleeps_.CameAsleep(time)) return;
    const int64_t deadline = origin_ + NsOf(time);
    int64_t real = MonotonicNs();
    while (real < deadline) {
        SleepUntilNs(deadline);
        real = MonotonicNs();
    }
    if (real - deadline > NsOf(pc::kFrameTicks)) origin_ += real - deadline;
}

// Asleep until `wake` or the window system's news: the machine's times up to the moment woken
// are past. A wake more than a frame late moves the clock's origin on, as a late retrace does.
void DesktopHost::SleepPast(uint64_t wake) {
    const int64_t planned = origin_ + NsOf(wake);
    if (!AwaitEvents(planned)) {
        sleepsPast_ = false;
        return;
    }
    const int64_t real = MonotonicNs();
    if (real >= planned) {
        if (real - planned > NsOf(pc::kFrameTicks)) origin_ += real - planned;
        sleeps_.SleptUntil(wake);
    } else {
        sleeps_.WokeAt(DotsOf(real - origin_));
    }
}

// The program reads a key and none waits: the screen goes on being shown, retrace by retrace,
// until a key comes (or the ending types one).
void DesktopHost::WaitForKey(pc::Machine& m) {
    if (Ending()) {
        m.TypeKey(kEsc);
        return;
    }
    if (WindowOpen() && !sleeps_.CameAsleep(Now())) TakeEvents(m);
    if (m.KeyWaitingInBuffer()) return;
    m.AdvanceTo(m.Graphics() ? m.RetraceStartTime(m.Retraces() + 1) : Now() + pc::kFrameTicks);
}

// The window opens at the mode set, which takes effect on the emulated PC when it is shown: the
// clock's origin moves on by the time the window took to appear, so the first retrace comes a
// frame after that, not at once.
void DesktopHost::ModeChanged(pc::Machine& m, bool graphics) {
    sleeps_.Drop();  // text mode has no retraces to sleep past
    if (graphics) {
        if (!WindowOpen()) OpenWindow(m.Picture());
        m.WatchVideoWrites();  // so that a still picture costs no comparison
        origin_ = MonotonicNs() - NsOf(now_);
        sleeps_.Start();  // the clock starts anew from now
        if (schedule_) schedule_->Start();
    } else if (schedule_) {
        ShowBlack();
    } else {
        CloseWindow();
    }
}

// A retrace starts: present it, then take the window's events (keys typed now are seen by the
// program as soon as the wait returns), and plan the next wake. A retrace whose successor also
// came while the host slept is past: the program runs through it at once, with nothing shown and
// no events taken, and the show's keys come as at any retrace.
void DesktopHost::RetraceStarted(pc::Machine& m, uint64_t n) {
    if (!WindowOpen()) return;
    const bool past = sleeps_.Past(m, n);
    bool changed = false;
    if (!past) {
        changed = Present(m, n);
        TakeEvents(m);
    }
    if (Ending()) {
        if (!m.KeyWaitingInBuffer()) m.TypeKey(kEsc);
    } else if (schedule_) {
        if (const std::optional<pc::Keystroke> k = schedule_->RetraceStarted(m, n)) ShowTyped(*k);
    }
    if (past || !sleepsPast_) return;
    sleeps_.Plan(m, n, changed, m.KeyWaitingInBuffer() || Ending(),
                 schedule_ ? schedule_->NextKeyDue() : UINT64_MAX);
}

bool DesktopHost::Ending() {
    if (Interrupted() || WindowLost()) ending_ = true;
    return ending_;
}

void DesktopHost::SetPaused(bool paused) {
    paused_ = paused;
    PauseChanged();
}

void DesktopHost::TakeEvents(pc::Machine& m) {
    HandleEvents(m);
    if ((paused_ || Hidden()) && !Ending()) Hold(m);
}

// Paused, or a window nobody sees: the program's time stands still, and so does its picture,
// until Pause comes again and the window shows (or the run is ended from outside). The thread
// blocks until the window system or Ctrl-C has news, with no timer. A paused window goes on being
// redrawn, resized and toggled; one nobody sees is not drawn at all. The program's keyboard takes
// nothing meanwhile. The clock's origin moves on by the hold, so the program resumes one frame
// after the one it stopped at.
void DesktopHost::Hold(pc::Machine& m) {
    const int64_t heldSince = MonotonicNs();
    bool hidden = Hidden();
    if (hidden) HiddenChanged(true);
    while ((paused_ || hidden) && !Ending()) {
        AwaitEvents(kNoDeadline);
        HandleEvents(m);
        if (Hidden() != hidden) HiddenChanged(hidden = !hidden);
        if (!hidden) RedrawHeld(m);
    }
    if (paused_) SetPaused(false);
    origin_ += MonotonicNs() - heldSince;
    sleeps_.Restart(m.Retraces());
}

}  // namespace desktop
