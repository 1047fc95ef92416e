// The web host's clock, canvas, test mode and text mode. The page (page.js) keeps the object
// Module.page whose functions these imports call.
#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <wasi/api.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "shared/changes/picture_change.h"
#include "shared/dac/dac.h"

// performance.now(), in milliseconds.
EM_JS(double, page_now, (), { return performance.now(); });

// Gives the thread to the page for `ms` milliseconds, and for as long as the tab is hidden.
EM_JS(void, page_sleep, (double ms),
      { Asyncify.handleSleep(function(wake) { Module["page"]["sleep"](ms, wake); }); });

// Test mode: the run holds at retrace `n` until the page resumes it.
EM_JS(void, page_hold, (double n),
      { Asyncify.handleSleep(function(wake) { Module["page"]["hold"](n, wake); }); });

// Rows `first` to `first + rows` of the 640x480 RGBA picture at `pixels` into the canvas.
EM_JS(void, page_present, (const void* pixels, int first, int rows),
      { Module["page"]["present"](HEAPU8.buffer, pixels, first, rows); });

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

WebHost::WebHost(TestMode test)
    : test_(std::move(test)),
      origin_(page_now()),
      lastYield_(origin_),
      shown_(kPixels),
      pixels_(kPixels) {
    // In the order of their retraces, keys of one retrace in the script's order (an insertion
    // sort: a script is short, and std::stable_sort would add a tenth to the page's program).
    std::vector<headless::ScheduledKey>& keys = test_.keys;
    for (size_t i = 1; i < keys.size(); ++i) {
        for (size_t j = i; j > 0 && keys[j - 1].retrace > keys[j].retrace; --j)
            std::swap(keys[j - 1], keys[j]);
    }
}

// The machine's time stands still between waits, as on the window host; a wait gives the page
// the thread until the page's clock reaches it (once a frame: the retrace start), and a wait
// that ends more than a frame late (a hidden tab, a busy page) moves the clock's origin on
// instead of rushing through the retraces it missed. On the virtual clock time just jumps.
void WebHost::WaitUntil(uint64_t time) {
    if (time <= now_) return;
    now_ = time;
    if (test_.on) return;
    const double deadline = origin_ + double(time) * kMsPerDot;
    double real = page_now();
    if (deadline - real >= kShortestYieldMs || real - lastYield_ >= kFrameMs) {
        page_sleep(std::max(0.0, deadline - real));
        real = page_now();
        lastYield_ = real;
    }
    if (real - deadline > kFrameMs) origin_ += real - deadline;
}

// The program reads a key and none waits: on the page's clock the screen goes on being shown
// until a key comes; in test mode time jumps to the next scripted key, and a script that has
// none left stops the run as on the headless host.
void WebHost::WaitForKey(pc::Machine& m) {
    if (!test_.on) {
        m.AdvanceTo(m.Graphics() ? m.RetraceStartTime(m.Retraces() + 1) : Now() + pc::kFrameTicks);
        return;
    }
    if (!m.Graphics() || nextKey_ == test_.keys.size()) {
        std::fputs("qv7inv-web: the program waits for a key and the key script has none left\n",
                   stderr);
        std::exit(kStoppedStatus);
    }
    const uint64_t retrace = std::max(test_.keys[nextKey_].retrace, m.Retraces() + 1);
    m.AdvanceTo(m.RetraceStartTime(retrace));
}

void WebHost::ModeChanged(pc::Machine&, bool graphics) {
    valid_ = false;
    page_mode(graphics);
}

// A retrace starts: the canvas shows it; in test mode the run holds here or gives the page the
// thread for a moment (on the virtual clock nothing else would), and the script's keys for this
// retrace are typed.
void WebHost::RetraceStarted(pc::Machine& m, uint64_t n) {
    Present(m);
    if (!test_.on) return;
    if (std::find(test_.holds.begin(), test_.holds.end(), n) != test_.holds.end()) {
        page_hold(n);
    } else {
        page_sleep(0);
    }
    while (nextKey_ < test_.keys.size() && test_.keys[nextKey_].retrace <= n) {
        const pc::Keystroke k = test_.keys[nextKey_++].key;
        if (!m.TypeKey(k)) m.Log("host: keyboard buffer full, key %02Xh dropped", k.scan);
    }
}

// Only the rows that changed since the last present are converted and sent, all of them when
// the colours changed.
void WebHost::Present(pc::Machine& m) {
    if (!valid_ || m.DacChanges() != dacChanges_) {
        uint8_t rgb[768];
        dac::WidenPalette(m.Dac(), rgb);
        uint32_t table[256];
        for (int i = 0; i < 256; ++i) {  // little-endian: red in the lowest byte
            table[i] = 0xFF000000u | uint32_t(rgb[3 * i + 2]) << 16 |
                       uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i];
        }
        if (std::memcmp(table, table_, sizeof table) != 0) {
            std::memcpy(table_, table, sizeof table);
            valid_ = false;
        }
        dacChanges_ = m.DacChanges();
    }
    const uint8_t* visible = m.Visible();
    int first = 0, last = kHeight;
    if (valid_) {
        const changes::Box box = changes::ChangedBox(shown_.data(), visible);
        if (box.h == 0) return;
        first = box.y;
        last = box.y + box.h;
    }
    const uint32_t begin = uint32_t(first) * kWidth, end = uint32_t(last) * kWidth;
    for (uint32_t i = begin; i < end; ++i) pixels_[i] = table_[visible[i]];
    std::memcpy(shown_.data() + begin, visible + begin, end - begin);
    valid_ = true;
    page_present(pixels_.data(), first, last - first);
}

}  // namespace web
