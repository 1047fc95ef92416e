// The host core's loop: pacing, presenting, the hold, the window's keys, the show and the key
// script.
#include "hosts/core/host_core.h"

#include <cstdio>

#include "hosts/keyboard/pc_keys.h"
#include "shared/lines/lines.h"

namespace core {

namespace {

constexpr pc::Keystroke kEsc = {0x01, 0x1B};

}  // namespace

int64_t NsOfDots(uint64_t dots) {
    const uint64_t s = dots / pc::kDotClockHz, rest = dots % pc::kDotClockHz;
    return int64_t(s) * kNsPerSecond +
           int64_t((rest * kNsPerSecond + pc::kDotClockHz - 1) / pc::kDotClockHz);
}

uint64_t DotsOfNs(int64_t ns) {
    const uint64_t s = uint64_t(ns) / kNsPerSecond, rest = uint64_t(ns) % kNsPerSecond;
    return s * pc::kDotClockHz + rest * pc::kDotClockHz / kNsPerSecond;
}

HostCore::HostCore(Clock& clock, Screen& screen, Settings settings)
    : clock_(clock),
      screen_(screen),
      settings_(std::move(settings)),
      origin_(clock.Now()),
      sleepsPast_(settings_.sleepsPast) {
    if (settings_.script) script_.emplace(*settings_.script);
    if (settings_.show) schedule_.emplace(*settings_.show);
}

RunEnd HostCore::Run(pc::MachineConfig config, RunWatch* watch) {
    Bound bound(*this, watch);
    return RunProgram(*this, std::move(config), &bound);
}

RunEnd HostCore::Run(pc::MachineConfig config, pc::Drive& drive, RunWatch* watch) {
    Bound bound(*this, watch);
    return RunProgram(*this, std::move(config), drive, &bound);
}

void HostCore::Bound::Started(pc::Machine& m) {
    core.machine_ = &m;
    if (outer) outer->Started(m);
}

void HostCore::Bound::Ended(pc::Machine& m) {
    if (outer) outer->Ended(m);
    core.machine_ = nullptr;
}

// The program polls the retrace: the thread sleeps until the machine's next edge on the clock,
// and the machine's time becomes that edge. Between two waits the machine's time stands still:
// what the program and the host do in between (drawing, presenting) takes no emulated time, so
// no host delay can swallow the 64 us retrace pulse. A wait that wakes more than a frame late
// moves the clock's origin on instead of rushing through the retraces it missed. Where the last
// retrace shown planned a longer sleep, the thread sleeps past the retraces before it, and the
// waits for those then end at once.
void HostCore::WaitUntil(uint64_t time) {
    if (time <= now_) return;
    if (const uint64_t wake = sleeps_.TakeWake(time)) SleepPast(wake);
    now_ = time;
    if (sleeps_.CameAsleep(time)) return;
    const int64_t deadline = origin_ + NsOfDots(time);
    clock_.SleepUntil(deadline);
    const int64_t real = clock_.Now();
    if (real - deadline > NsOfDots(pc::kFrameTicks)) origin_ += real - deadline;
}

// Asleep until `wake` or the screen's news: the machine's times up to the moment woken are past.
// A wake more than a frame late moves the clock's origin on, as a late retrace does.
void HostCore::SleepPast(uint64_t wake) {
    const int64_t planned = origin_ + NsOfDots(wake);
    asleep_ = true;
    const bool waited = screen_.AwaitNews(planned);
    asleep_ = false;
    if (!waited) {
        sleepsPast_ = false;
        return;
    }
    const int64_t real = clock_.Now();
    if (real >= planned) {
        if (real - planned > NsOfDots(pc::kFrameTicks)) origin_ += real - planned;
        sleeps_.SleptUntil(wake);
    } else {
        sleeps_.WokeAt(DotsOfNs(real - origin_));
    }
}

// The program reads a key and none waits. On a script's clock time jumps to the script's next
// key; otherwise the screen goes on being shown, retrace by retrace, until a key comes (or the
// ending types one).
void HostCore::WaitForKey(pc::Machine& m) {
    StopIfAsked(m);
    if (Ending()) {
        m.TypeKey(kEsc);
        return;
    }
    if (script_) {
        const std::optional<uint64_t> retrace = script_->NextKeyRetrace(m);
        if (!retrace) Stop(m, keyboard::kScriptRanOut);
        m.AdvanceTo(m.RetraceStartTime(*retrace));
        return;
    }
    if (screen_.IsOpen() && !sleeps_.CameAsleep(Now())) TakeEvents(m);
    if (m.KeyWaitingInBuffer()) return;
    m.AdvanceTo(m.Graphics() ? m.RetraceStartTime(m.Retraces() + 1) : Now() + pc::kFrameTicks);
}

// The window opens at the mode set, which takes effect on the emulated PC when it is shown: the
// clock's origin moves on by the time the window took to appear, so the first retrace comes a
// frame after that, not at once. In a show the window stays at text mode, black until the next
// run sets its mode (whose picture starts black too, so nothing flickers).
void HostCore::ModeChanged(pc::Machine& m, bool graphics) {
    sleeps_.Drop();  // text mode has no retraces to sleep past
    if (graphics) {
        if (!screen_.IsOpen()) screen_.Open(m.Picture());
        m.WatchVideoWrites();  // so that a still picture costs no comparison
        shown_.Forget();
        if (settings_.clockFromModeSet) origin_ = clock_.Now() - NsOfDots(now_);
        sleeps_.Start();  // the plan starts anew from now
        if (schedule_) schedule_->Start();
    } else if (schedule_ && settings_.showKeepsScreen) {
        if (screen_.IsOpen()) screen_.Show(shown_, shown_.Black(), 0);
    } else {
        screen_.Close(shown_, m.Retraces() + 1);
    }
}

// A retrace starts: present it, then take the window's events (keys typed now are seen by the
// program as soon as the wait returns), type the script's or the show's keys, and plan the next
// wake. A retrace whose successor also came while the host slept is past: the program runs
// through it at once, with nothing shown and no events taken, and the show's keys come as at any
// retrace.
void HostCore::RetraceStarted(pc::Machine& m, uint64_t n) {
    if (!screen_.IsOpen()) return;
    const bool past = sleeps_.Past(m, n);
    const bool changed = !past && Present(m, n);
    if (!past) TakeEvents(m);
    AfterRetrace(m, n, past, changed);
}

// What follows the retrace's events, which never waits: the keys that came during a sleep, the
// ending's, the show's or the script's keys, a stop, and the next wake.
void HostCore::AfterRetrace(pc::Machine& m, uint64_t n, bool past, bool changed) {
    if (!past) {
        for (const pc::Keystroke& k : keysAsleep_) m.TypeKey(k);
        keysAsleep_.clear();
    }
    if (Ending()) {
        if (!m.KeyWaitingInBuffer()) m.TypeKey(kEsc);
    } else if (schedule_) {
        if (const std::optional<pc::Keystroke> k = schedule_->RetraceStarted(m, n))
            screen_.ShowTyped(*k);
    }
    if (script_) script_->TypeDue(m, n);
    StopIfAsked(m);
    if (n >= settings_.maxRetraces) Stop(m, "the retrace limit was reached");
    if (past || !sleepsPast_) return;
    sleeps_.Plan(m, n, changed, m.KeyWaitingInBuffer() || Ending(),
                 schedule_ ? schedule_->NextKeyDue() : UINT64_MAX);
}

bool HostCore::Present(pc::Machine& m, uint64_t n) {
    const Change change = shown_.Take(m.WatchedPicture());
    m.PictureSeen();
    return screen_.Show(shown_, change, n);
}

bool HostCore::Ending() {
    if (screen_.Lost() || screen_.StopReason()) ending_ = true;
    return ending_;
}

void HostCore::StopIfAsked(pc::Machine& m) {
    if (const char* why = screen_.StopReason()) Stop(m, why);
}

// The run stops where it is, with the status of a stopped run; what it wrote stays.
void HostCore::Stop(pc::Machine& m, const char* why) {
    lines::PrintLine(stderr, "%s: run stopped at retrace %llu: %s", settings_.host,
                     (unsigned long long)m.Retraces(), why);
    m.Log("host: run stopped: %s", why);
    m.End({keyboard::kStoppedStatus, false});
}

void HostCore::EndRun(int status) {
    if (machine_) machine_->End({status, false});
    throw pc::RunEnded{status, false};  // no run goes on: nothing to end but the host's call
}

void HostCore::SetPaused(bool paused) {
    paused_ = paused;
    screen_.PauseChanged(paused);
}

std::optional<HostCore::Typed> HostCore::KeyDown(unsigned usage, unsigned modifiers, bool repeat) {
    const HostKey hostKey = HostKeyOf(usage, modifiers, Showing());
    if (hostKey == HostKey::kEndShow) {
        EndFromOutside();
        return std::nullopt;
    }
    if (hostKey != HostKey::kNone) {
        if (repeat) return std::nullopt;
        if (hostKey == HostKey::kPause) {
            SetPaused(!paused_);
        } else if (hostKey == HostKey::kScreenshot) {
            screen_.Screenshot(shown_.Picture());
        } else {
            screen_.ToggleFullscreen();
        }
        return std::nullopt;
    }
    if (paused_ || !machine_) return std::nullopt;
    const std::optional<pc::Keystroke> k = keyboard::KeystrokeOfUsage(usage, modifiers);
    if (!k) return std::nullopt;
    return Typed{*k, machine_->TypeKey(*k)};
}

bool HostCore::Type(pc::Keystroke key) {
    if (asleep_) {
        keysAsleep_.push_back(key);
        return true;
    }
    if (machine_) machine_->TypeKey(key);
    return false;
}

// The page never holds: the browser holds a hidden tab in its own sleep, and the page's own
// keys (Pause among them) are the page's.
void HostCore::TakeEvents(pc::Machine& m) {
    screen_.TakeEvents();
#ifdef __EMSCRIPTEN__
    (void)m;
#else
    if ((paused_ || screen_.Hidden()) && !Ending()) Hold(m);
#endif
}

#ifndef __EMSCRIPTEN__
// Paused, or a window nobody sees: the program's time stands still, and so does its picture,
// until Pause comes again and the window shows (or the run is ended from outside). The thread
// blocks until the window system or Ctrl-C has news, with no timer. A paused window goes on being
// redrawn, resized and toggled; one nobody sees is not drawn at all. The program's keyboard takes
// nothing meanwhile. The clock's origin moves on by the hold, so the program resumes one frame
// after the one it stopped at.
void HostCore::Hold(pc::Machine& m) {
    const int64_t heldSince = clock_.Now();
    bool hidden = screen_.Hidden();
    if (hidden) screen_.HiddenChanged(true);
    while ((paused_ || hidden) && !Ending()) {
        screen_.AwaitNews(kNoDeadline);
        screen_.TakeEvents();
        if (screen_.Hidden() != hidden) screen_.HiddenChanged(hidden = !hidden);
        if (!hidden) screen_.Redraw(shown_);
    }
    if (paused_) SetPaused(false);
    origin_ += clock_.Now() - heldSince;
    sleeps_.Restart(m.Retraces());
}
#endif

}  // namespace core
