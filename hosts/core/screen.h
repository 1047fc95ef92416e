// The host core's screen: what shows the machine's picture (an SDL window with its X11 path, a
// GDI window, the page's canvas, the headless host's recorders) and brings its window system's
// news (keys, the window closed, hidden or shown again). Everything but Show has a default, so
// that a screen without a window system has only that to say.
#pragma once

#include <cstdint>

#include "hosts/core/shown_picture.h"
#include "machine/machine.h"

namespace core {

class Screen {
  public:
    virtual ~Screen() = default;

    // The window opens at a graphics mode, sized for `picture` (and titled as the core says),
    // and closes at text mode.
    virtual bool IsOpen() const = 0;
    virtual void Open(const pc::VisiblePicture& picture) = 0;
    // Text mode came back; `last` is what the screen showed last, `retraces` the retraces of
    // the mode that ended.
    virtual void Close(const ShownPicture& last, uint64_t retraces) = 0;
    // Retrace `n` starts: `shown` holds the machine's picture, of which `change` changed since
    // the last Show (all of it after a mode set). True when the screen changed.
    virtual bool Show(const ShownPicture& shown, const Change& change, uint64_t n) = 0;

    // Pause began or ended: the core's title says so.
    virtual void PauseChanged(bool) {}
    virtual void ToggleFullscreen() {}
    virtual void Screenshot(const pc::VisiblePicture&) {}
    // A show typed `key` at its retrace.
    virtual void ShowTyped(const pc::Keystroke&) {}

    // Takes the window system's events waiting; keys go to the core (HostCore::KeyDown).
    virtual void TakeEvents() {}
    // Nobody sees the window: minimized, hidden, or (where the window system says so) covered.
    virtual bool Hidden() const { return false; }
    // During a hold the window became hidden, or shown again.
    virtual void HiddenChanged(bool) {}
    // During a hold, events were taken and the window shows: it is drawn again as it was.
    virtual void Redraw(const ShownPicture&) {}
    // Blocks until the window system or Ctrl-C has news, or until the clock reaches `until`
    // (kNoDeadline: no timer). False when it cannot wait for news with a deadline (and did
    // not wait): the core then sleeps only until each retrace.
    virtual bool AwaitNews(int64_t) { return false; }
    // The run is to end through the program's own teardown (the window lost, Ctrl-C).
    virtual bool Lost() { return false; }
    // The run is to stop at once, and why (a signal on the headless host); null while not.
    virtual const char* StopReason() { return nullptr; }
};

}  // namespace core
