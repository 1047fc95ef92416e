// The web host's clock and canvas, its test mode and text mode. The page (page.js) keeps the
// object Module.page whose functions these imports call.
#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <wasi/api.h>

#include <algorithm>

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

constexpr int64_t kNsPerMs = 1000000;
constexpr int64_t kShortestYield = kNsPerMs;  // 1 ms

int64_t PageNow() {
    return int64_t(page_now() * double(kNsPerMs));
}

}  // namespace

PageClock::PageClock() : lastYield_(PageNow()) {}

int64_t PageClock::Now() {
    return PageNow();
}

void PageClock::SleepUntil(int64_t deadline) {
    const int64_t now = PageNow();
    if (deadline - now >= kShortestYield || now - lastYield_ >= core::NsOfDots(pc::kFrameTicks))
        Sleep(deadline);
}

void PageClock::Sleep(int64_t until) {
    page_sleep(double(std::max<int64_t>(0, until - PageNow())) / double(kNsPerMs));
    lastYield_ = PageNow();
}

void TestClock::Shown(uint64_t n) {
    due_ = true;
    hold_ = std::find(holds_.begin(), holds_.end(), n) != holds_.end() ? double(n) : -1;
}

void TestClock::SleepUntil(int64_t deadline) {
    now_ = std::max(now_, deadline);
    if (!due_) return;
    due_ = false;
    if (hold_ >= 0) {
        page_hold(hold_);
    } else {
        page_sleep(0);
    }
}

void CanvasScreen::Open(const pc::VisiblePicture&) {
    open_ = true;
    page_mode(1);
}

void CanvasScreen::Close(const core::ShownPicture&, uint64_t) {
    open_ = false;
    page_mode(0);
}

// Only the rectangle that changed since the last present is handed over, with the colours when
// they changed; nothing when neither did.
bool CanvasScreen::Show(const core::ShownPicture& shown, const core::Change& change, uint64_t n) {
    if (test_) test_->Shown(n);
    if (!change.Any()) return false;
    const changes::Box& box = change.box;
    page_present(shown.Picture().pixels, change.colours ? shown.Rgb() : nullptr, box.x, box.y,
                 box.w, box.h);
    return true;
}

void CanvasScreen::ShowTyped(const pc::Keystroke& key) {
    page_show_key(key.scan);
}

// The sleep past retraces: a key from the page ends it.
bool CanvasScreen::AwaitNews(int64_t until) {
    if (!clock_) return false;
    clock_->Sleep(until);
    return true;
}

}  // namespace web
