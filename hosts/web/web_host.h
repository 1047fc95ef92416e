// The web host: the page's clock and the canvas as the host core's Clock and Screen. The
// retraces are paced by performance.now() (59.94 Hz); one thread: the program's retrace wait
// yields to the browser (ASYNCIFY) once a frame, or once for the retraces the core sleeps past,
// and everything here runs inside the machine's calls while the program waits. The page's test
// mode runs on the core's virtual clock with a key script, and holds at chosen retraces.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/core/host_core.h"
#include "hosts/keyboard/key_script.h"

namespace web {

// The page's test mode: a virtual clock as on the headless host, a key script, and retraces at
// which the run holds until the page resumes it.
struct TestMode {
    bool on = false;
    std::vector<keyboard::ScheduledKey> keys;  // in the order given
    std::vector<uint64_t> holds;
};

// performance.now(): a wait gives the page the thread until the deadline, but one shorter than
// a millisecond (the end of the retrace pulse) keeps it, unless the page has not had it for a
// frame.
class PageClock final : public core::Clock {
  public:
    PageClock();
    int64_t Now() override;
    void SleepUntil(int64_t deadline) override;
    // Gives the page the thread until `until` or until it ends the sleep (a key).
    void Sleep(int64_t until);

  private:
    int64_t lastYield_;  // when the page last had the thread
};

// The test mode's clock: virtual time, and at the first wait after each retrace shown the page
// has the thread for a moment (on the virtual clock nothing else would give it), or the run holds
// there, at the retraces of `holds`, until the page resumes it.
class TestClock final : public core::Clock {
  public:
    explicit TestClock(std::vector<uint64_t> holds) : holds_(std::move(holds)) {}
    int64_t Now() override { return now_; }
    void SleepUntil(int64_t deadline) override;
    // Retrace `n` was shown: the next wait gives the page the thread.
    void Shown(uint64_t n);

  private:
    std::vector<uint64_t> holds_;
    int64_t now_ = 0;
    bool due_ = false;  // a retrace was shown since the last wait
    double hold_ = -1;  // and the run holds at it, when it is one of holds_
};

// The canvas: the rectangle of the picture that changed, with the colours when they changed;
// the text screen at text mode. A key from the page ends the sleep past retraces (of the page's
// clock; with the test mode's, there is none).
class CanvasScreen final : public core::Screen {
  public:
    CanvasScreen(PageClock* clock, TestClock* test) : clock_(clock), test_(test) {}

    bool IsOpen() const override { return open_; }
    void Open(const pc::VisiblePicture&) override;
    void Close(const core::ShownPicture&, uint64_t) override;
    bool Show(const core::ShownPicture& shown, const core::Change& change, uint64_t n) override;
    void ShowTyped(const pc::Keystroke& key) override;
    bool AwaitNews(int64_t until) override;

  private:
    PageClock* clock_;
    TestClock* test_;
    bool open_ = false;
};

}  // namespace web
