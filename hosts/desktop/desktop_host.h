// What the window hosts of Linux (SDL2) and Windows (Win32) do alike: the machine's clock paced
// by the monotonic clock (59.94 Hz), sleeping until each retrace edge instead of spinning, or past
// the retraces at which the picture is not expected to change (hosts/pacing); the
// window opened at the graphics mode and closed at text mode; the picture shown and the events
// taken at each retrace start; the clock held while paused or while nobody sees the window, the
// thread blocked until the window system has news; the window's own keys; and the ending from
// outside (the window closed, Ctrl-C) turned into Esc keystrokes until the program has ended. One
// thread: everything here runs inside the machine's calls while the program waits for the retrace
// or a key. A host supplies the window.
#pragma once

#include <cstdint>

#include "hosts/pacing/retrace_sleeps.h"
#include "hosts/show/show_schedule.h"
#include "machine/machine.h"

namespace desktop {

// The window's own keys, which never reach the program.
enum class HostKey { kNone, kFullscreen, kPause, kScreenshot, kEndShow };

// What the physical key of USB HID usage `usage`, pressed with `modifiers` (keyboard::Modifier),
// does for the window: F11 and Alt+Enter fullscreen, Pause, Ctrl+F5 a screenshot, and in a show
// (`showing`) Ctrl+Q ends it.
HostKey HostKeyOf(unsigned usage, unsigned modifiers, bool showing);

constexpr unsigned kPauseUsage = 72;  // the Pause key, which a PC's BIOS passes over

class DesktopHost : public pc::Host {
  public:
    DesktopHost();

    // The show: the window fullscreen from the start with no pointer, the schedule's keys typed,
    // the window kept and black between runs, Ctrl+Q ending the show.
    void StartShow(show::ShowSchedule& schedule) { schedule_ = &schedule; }
    // The window was closed, or Ctrl-C (or in a show Ctrl+Q) came: Esc until the program has
    // ended.
    bool Ending() override;

    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override;
    void WaitForKey(pc::Machine& m) override;
    void ModeChanged(pc::Machine& m, bool graphics) override;
    void RetraceStarted(pc::Machine& m, uint64_t n) override;

  protected:
    virtual bool WindowOpen() const = 0;
    virtual void OpenWindow(const pc::VisiblePicture& picture) = 0;  // sized for it
    virtual void CloseWindow() = 0;
    // Shows the machine's picture at the start of retrace `n`; true when the screen changed.
    virtual bool Present(pc::Machine& m, uint64_t n) = 0;
    // Takes the window's events waiting; keys go to the machine.
    virtual void HandleEvents(pc::Machine& m) = 0;
    // Nobody sees the window: minimized, hidden, or (where the window system says so) covered.
    virtual bool Hidden() const = 0;
    // Blocks until the window system or Ctrl-C has news, or until the monotonic clock reaches
    // `until` (kNoDeadline, hosts/desktop/system.h: no timer). False when it cannot wait for the
    // window system with a deadline (and did not wait): the host then sleeps only until each
    // retrace.
    virtual bool AwaitEvents(int64_t until) = 0;
    // Pause began or ended (the window's title says so).
    virtual void PauseChanged() = 0;
    // During a hold the window became hidden, or shown again.
    virtual void HiddenChanged(bool) {}
    // During a hold, events were taken and the window shows: it is drawn again as it was.
    virtual void RedrawHeld(pc::Machine&) {}
    // True when the window was lost to something outside the host.
    virtual bool WindowLost() { return false; }
    // In a show, text mode came back at the end of a run: the window stays, showing black until
    // the next run sets its mode (whose picture starts black too, so nothing flickers).
    virtual void ShowBlack() = 0;
    // The show's schedule typed `key`.
    virtual void ShowTyped(const pc::Keystroke&) {}

    // The run is to end (the window closed, Ctrl-C, Ctrl+Q in a show): from now on Esc is typed
    // until it has.
    void EndFromOutside() { ending_ = true; }
    bool Showing() const { return schedule_ != nullptr; }

    bool Paused() const { return paused_; }
    void SetPaused(bool paused);

  private:
    // The window's events; then, while paused or hidden, the hold.
    void TakeEvents(pc::Machine& m);
    void Hold(pc::Machine& m);
    // The sleep past the retraces before `wake` (the machine's time), which the window system's
    // news end early.
    void SleepPast(uint64_t wake);

    int64_t origin_;    // monotonic nanoseconds at time 0
    uint64_t now_ = 0;  // the machine's time, in dots
    pacing::RetraceSleeps sleeps_;
    bool sleepsPast_ = true;  // the window system can be waited for with a deadline
    bool ending_ = false;
    bool paused_ = false;                     // Pause: the machine's clock and picture stand still
    show::ShowSchedule* schedule_ = nullptr;  // the show's, when one runs
};

}  // namespace desktop
