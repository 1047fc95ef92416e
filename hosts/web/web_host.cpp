// The web host's clock, canvas, test mode and text mode. The page (page.js) keeps the object
// Module.page whose functions these imports call.
#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <wasi/api.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shared/changes/picture_change.h"
#include "shared/dac/dac.h"
#include "shared/lines/lines.h"

// performance.now(), in milliseconds.
EM_JS(double, page_now, (), { return performance.now(); });

// Gives the thread to the page for `ms` milliseconds, and for as long as the tab is hidden.
EM_JS(void, page_sleep, (double ms),
      { Asyncify.handleSleep(function(wake) { Module["page"]["sleep"](ms, wake); }); });

// Test mode: the run holds at retrace `n` until the page resumes it.
EM_JS(void, page_hold, (double n),
      { Asyncify.handleSleep(function(wake) { Module["page"]["hold"](n, wake); }); });

// The rectangle x, y, w, h of the 640x480 picture of palette indices at `pixels` into the
// canvas, and the DAC as 256 colours of 8-bit red, green and blue at `rgb` when they changed
// (else null): the page reads both where they are in the program's memory.
EM_JS(void, page_present, (const uint8_t* pixels, const uint8_t* rgb, int x, int y, int w, int h),
      { Module["page"]["present"](HEAPU8, pixels, rgb, x, y, w, h); });

// The show typed the key of scan code `scan`.
EM_JS(void, page_show_key, (int scan), { Module["page"]["showKey"](scan); });

// A graphics mode was set (the canvas shows) or text mode came back (the text screen shows).
EM_JS(void, page_mode, (int graphics), { Module["page"]["mode"](graphics); });

// `size` bytes at `bytes` written to standard output (1) or error (2).
EM_JS(void, page_output, (int fd, const void* bytes, size_t size),
      { Module["page"]["output"](fd, HEAPU8.slice(bytes, bytes + size)); });

// The run-time's writes, in place of a file system: standard output and error go to the page as
// bytes, which it shows as the text screen does.
extern "C" __wasi_errno_t __wasi_fd_write(__wasi_fd_t fd, const __wasi_ciovec_t* iovs, size_t count,
                                          __wasi_size_t* written) {
    __wasi_size_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        page_output(int(fd), iovs[i].buf, iovs[i].buf_len);
        total += iovs[i].buf_len;
    }
    *written = total;
    return __WASI_ERRNO_SUCCESS;
}

namespace web {

namespace {

constexpr double kMsPerDot = 1000.0 / double(pc::kDotClockHz);
constexpr double kFrameMs = double(pc::kFrameTicks) * kMsPerDot;
// A wait shorter than this (the 63.6 us end of the retrace pulse) keeps the thread.
constexpr double kShortestYieldMs = 1.0;

}  // namespace

WebHost::WebHost(TestMode test, std::optional<show::ShowTimes> times)
    : test_(std::move(test)), keys_(test_.keys), origin_(page_now()), lastYield_(origin_) {
    if (times) show_.emplace(*times);
}

// The machine's time stands still between waits, as on the window host; a wait gives the page
// the thread until the page's clock reaches it (once a frame: the retrace start), and a wait
// that ends more than a frame late (a hidden tab, a busy page) moves the clock's origin on
// instead of rushing through the retraces it missed. On the virtual clock time just jumps.
void WebHost::WaitUntil(uint64_t time) {
    if (time <= now_) return;
    if (const uint64_t wake = sleeps_.TakeWake(time)) SleepPast(wake);  // none in test mode
    now_ = time;
    if (test_.on || sleeps_.CameAsleep(time)) return;
    const double deadline = origin_ + double(time) * kMsPerDot;
    double real = page_now();
    if (deadline - real >= kShortestYieldMs || real - lastYield_ >= kFrameMs) {
        page_sleep(std::max(0.0, deadline - real));
        real = page_now();
        lastYield_ = real;
    }
    if (real - deadline > kFrameMs) origin_ += real - deadline;
}

// Asleep until `wake` or a key: the machine's times up to the moment woken are past. A wake more
// than a frame late (a hidden tab) moves the clock's origin on, as a late retrace does.
void WebHost::SleepPast(uint64_t wake) {
    const double planned = origin_ + double(wake) * kMsPerDot;
    sleepingPast_ = true;
    page_sleep(std::max(0.0, planned - page_now()));
    sleepingPast_ = false;
    const double real = page_now();
    lastYield_ = real;
    if (real >= planned) {
        if (real - planned > kFrameMs) origin_ += real - planned;
        sleeps_.SleptUntil(wake);
    } else {
        sleeps_.WokeAt(uint64_t((real - origin_) / kMsPerDot));
    }
}

bool WebHost::KeyCame(pc::Machine& m, pc::Keystroke key) {
    if (!sleepingPast_) {
        m.TypeKey(key);
        return false;
    }
    keysAwake_.push_back(key);
    return true;
}

// The program reads a key and none waits: on the page's clock the screen goes on being shown
// until a key comes; in test mode time jumps to the next scripted key, and a script that has
// none left stops the run as on the headless host.
void WebHost::WaitForKey(pc::Machine& m) {
    if (!test_.on) {
        m.AdvanceTo(m.Graphics() ? m.RetraceStartTime(m.Retraces() + 1) : Now() + pc::kFrameTicks);
        return;
    }
    const std::optional<uint64_t> retrace = keys_.NextKeyRetrace(m);
    if (!retrace) {
        lines::PrintLine(stderr, "qv7inv-web: %s", keyboard::kScriptRanOut);
        std::exit(keyboard::kStoppedStatus);
    }
    m.AdvanceTo(m.RetraceStartTime(*retrace));
}

void WebHost::ModeChanged(pc::Machine&, bool graphics) {
    valid_ = false;
    sleeps_.Start();
    if (show_ && graphics) show_->Start();
    page_mode(graphics);
}

// A retrace starts: the canvas shows it, the keys that came during a sleep are typed, a show
// types its key, and the next wake is planned. A retrace whose successor also came during the
// sleep is past: the program runs through it at once with nothing shown. In test mode the run
// holds here or gives the page the thread for a moment (on the virtual clock nothing else
// would), the script's keys for this retrace are typed, and a run still going at the headless
// host's retrace limit stops there.
void WebHost::RetraceStarted(pc::Machine& m, uint64_t n) {
    const bool past = sleeps_.Past(m, n);
    bool changed = false;
    if (!past) {
        changed = Present(m.Picture());
        for (const pc::Keystroke& k : keysAwake_) m.TypeKey(k);
        keysAwake_.clear();
    }
    if (show_) {
        if (const std::optional<pc::Keystroke> k = show_->RetraceStarted(m, n))
            page_show_key(k->scan);
    }
    if (!test_.on) {
        if (!past)
            sleeps_.Plan(m, n, changed, m.KeyWaitingInBuffer(),
                         show_ ? show_->NextKeyDue() : UINT64_MAX);
        return;
    }
    if (std::find(test_.holds.begin(), test_.holds.end(), n) != test_.holds.end()) {
        page_hold(n);
    } else {
        page_sleep(0);
    }
    keys_.TypeDue(m, n);
    if (n >= keyboard::kDefaultMaxRetraces) {
        lines::PrintLine(stderr,
                         "qv7inv-web: run stopped at retrace %llu: the retrace limit was reached",
                         (unsigned long long)n);
        std::exit(keyboard::kStoppedStatus);
    }
}

// Only the rectangle that changed since the last present is handed over, with the colours when
// they changed; nothing when neither did.
bool WebHost::Present(const pc::VisiblePicture& picture) {
    if (shown_.size() != picture.Pixels()) {  // the first picture: nothing is shown yet
        shown_.resize(picture.Pixels());
        valid_ = false;
    }
    bool colours = !valid_;
    if (colours || picture.dacChanges != dacChanges_) {
        uint8_t rgb[pc::kDacBytes];
        dac::WidenPalette(picture.dac, rgb);
        if (std::memcmp(rgb, rgb_, sizeof rgb) != 0) {
            std::memcpy(rgb_, rgb, sizeof rgb);
            colours = true;
        }
        dacChanges_ = picture.dacChanges;
    }
    const uint8_t* visible = picture.pixels;
    changes::Box box = {0, 0, picture.width, picture.height};
    if (valid_) {
        box = changes::ChangedBox(shown_.data(), visible);
        if (box.h == 0 && !colours) return false;
    }
    const size_t width = size_t(picture.width);
    for (int y = box.y; y < box.y + box.h; ++y) {
        const size_t row = size_t(y) * width + size_t(box.x);
        std::memcpy(shown_.data() + row, visible + row, size_t(box.w));
    }
    valid_ = true;
    page_present(shown_.data(), colours ? rgb_ : nullptr, box.x, box.y, box.w, box.h);
    return true;
}

}  // namespace web
