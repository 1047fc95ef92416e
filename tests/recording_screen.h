// A screen for the host core's tests: it records what the core asks of it (the retraces shown and
// when, titles, toggles, screenshots, the waits for news) on a virtual clock, and brings the news
// a test scripts (events at clock times, hidden or lost windows). No display, no sleeps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hosts/core/host_core.h"

namespace testsupport {

class RecordingScreen : public core::Screen {
  public:
    explicit RecordingScreen(core::VirtualClock& clock) : clock_(&clock) {}

    struct Shown {
        uint64_t n;
        int64_t at;  // the clock's time
        bool changed;
    };
    std::vector<Shown> shown;
    std::vector<std::string> titles;  // the one it opened with, then each change
    std::vector<int64_t> awaits;      // the deadlines of the waits for news
    std::vector<bool> hiddenChanges, pauses;
    std::vector<std::pair<uint64_t, uint8_t>> showTyped;  // retrace, scan
    std::vector<std::vector<uint8_t>> screenshots;        // the pixels of each
    std::vector<uint8_t> lastPixels;                      // of the last retrace shown
    int opens = 0, closes = 0, fullscreens = 0, redraws = 0, takes = 0;
    int blacks = 0;  // pictures shown black through a black DAC (a show's between runs)

    // The window system has news at these clock times (a wait for news ends at the first one
    // due); each TakeEvents runs `events`. While `hidden`, nobody sees the window.
    std::vector<int64_t> newsAt;
    std::function<void()> events;
    bool hidden = false, lost = false;
    bool awaitsNews = true;  // false: it cannot wait for news with a deadline
    int64_t openTakes = 0;   // the time the window takes to appear
    int64_t showTakes = 0;   // the time a present takes
    uint64_t lastN = 0;
    core::HostCore* core = nullptr;  // whose title the window shows

    bool IsOpen() const override { return open_; }
    void Open(const pc::VisiblePicture&) override {
        clock_->Pass(openTakes);
        open_ = true;
        ++opens;
        if (core) titles.push_back(core->Title());
    }
    void Close(const core::ShownPicture&, uint64_t) override {
        open_ = false;
        ++closes;
    }
    bool Show(const core::ShownPicture& s, const core::Change& change, uint64_t n) override {
        shown.push_back({n, clock_->Now(), change.Any()});
        lastN = n;
        const pc::VisiblePicture p = s.Picture();
        lastPixels.assign(p.pixels, p.pixels + p.Pixels());
        blacks +=
            std::all_of(p.dac, p.dac + pc::kDacBytes, [](uint8_t v) { return v == 0; }) &&
            std::all_of(lastPixels.begin(), lastPixels.end(), [](uint8_t v) { return v == 0; });
        clock_->Pass(showTakes);
        return change.Any();
    }
    void PauseChanged(bool paused) override {
        pauses.push_back(paused);
        if (core) titles.push_back(core->Title());
    }
    void ToggleFullscreen() override { ++fullscreens; }
    void Screenshot(const pc::VisiblePicture& p) override {
        screenshots.emplace_back(p.pixels, p.pixels + p.Pixels());
    }
    void ShowTyped(const pc::Keystroke& key) override { showTyped.push_back({lastN, key.scan}); }
    void TakeEvents() override {
        ++takes;
        if (events) events();
    }
    bool Hidden() const override { return hidden; }
    void HiddenChanged(bool h) override { hiddenChanges.push_back(h); }
    void Redraw(const core::ShownPicture&) override { ++redraws; }
    bool AwaitNews(int64_t until) override {
        if (!awaitsNews) return false;
        awaits.push_back(until);
        for (const int64_t t : newsAt) {
            if (t > clock_->Now() && t <= until) {
                clock_->SleepUntil(t);
                return true;
            }
        }
        if (until == core::kNoDeadline) {
            lost = true;  // nothing would ever come: the test is wrong, and the run ends
            return true;
        }
        clock_->SleepUntil(until);
        return true;
    }
    bool Lost() override { return lost; }

  private:
    core::VirtualClock* clock_;
    bool open_ = false;
};

}  // namespace testsupport
