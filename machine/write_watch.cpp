// The video memory's write watch.
#include "machine/write_watch.h"

#include <algorithm>

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
#include <signal.h>
#include <sys/mman.h>
#endif

namespace pc {

namespace {

// Pages of video memory made read-only or writable again.
void Protect(uint8_t* p, size_t bytes, bool writable) {
#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
    mprotect(p, bytes, writable ? PROT_READ | PROT_WRITE : PROT_READ);
#else
    (void)p, (void)bytes, (void)writable;
#endif
}

}  // namespace

#if !defined(__EMSCRIPTEN__) && !defined(_WIN32)
namespace {

// The signal handler gets no object of its own, so it finds the watch through this pointer; Start
// refuses a second watch while it is set.
WriteWatch* watching = nullptr;
struct sigaction previous = {};

// A write to a watched page marks it; any other fault goes to the handler there was before
// (or, with none, comes again under the default action and ends the process).
void OnFault(int signal, siginfo_t* info, void* context) {
    const uint8_t* address = static_cast<const uint8_t*>(info->si_addr);
    if (watching && watching->Holds(address)) {
        // Written makes the page writable, so on return the interrupted store runs again and
        // succeeds.
        watching->Written(address);
        return;
    }
    if (previous.sa_flags & SA_SIGINFO) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        sigaction(SIGSEGV, &previous, nullptr);
    }
}

}  // namespace

bool WriteWatch::Start(uint8_t* pixels) {
    if (watching || uintptr_t(pixels) % kPage != 0) return false;
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSEGV, &action, &previous) != 0) return false;
    pixels_ = pixels;
    watching = this;
    all_ = true;
    looks_ = 0;
    std::fill(std::begin(hot_), std::end(hot_), false);
    std::fill(std::begin(rearm_), std::end(rearm_), kRearmEvery);
    std::fill(std::begin(protectedAt_), std::end(protectedAt_), 0);
    for (volatile bool& w : written_) w = false;
    // Protection comes last: from here on a write can fault, and OnFault needs `watching` and
    // pixels_ set to recognise the address.
    Protect(pixels_, kPages * kPage, false);
    return true;
}

void WriteWatch::Stop() {
    if (!pixels_) return;
    // The pages become writable while OnFault is still installed; in the other order a write in
    // between would reach the previous handler.
    Protect(pixels_, kPages * kPage, true);
    sigaction(SIGSEGV, &previous, nullptr);
    watching = nullptr;
    pixels_ = nullptr;
}

#else
// pixels_ stays null here, so Looked and Writing do nothing and Rows returns null, meaning any row
// may differ.
bool WriteWatch::Start(uint8_t*) {
    return false;
}
void WriteWatch::Stop() {}
#endif

void WriteWatch::Written(const uint8_t* p) {
    const size_t page = size_t(p - pixels_) / kPage;
    written_[page] = true;
    Protect(pixels_ + page * kPage, kPage, true);
}

// Clips the range to the watched pages, then marks each page it touches, even partly, as a fault
// would.
void WriteWatch::Writing(const void* p, uint32_t size) {
    const uint8_t* start = static_cast<const uint8_t*>(p);
    if (!pixels_ || size == 0) return;
    const uint8_t* end = pixels_ + kPages * kPage;
    if (start >= end || start + size <= pixels_) return;
    const uint8_t* from = std::max(start, static_cast<const uint8_t*>(pixels_));
    const uint8_t* to = std::min(start + size, end);
    for (size_t page = size_t(from - pixels_) / kPage; page * kPage < size_t(to - pixels_); ++page)
        Written(pixels_ + page * kPage);
}

void WriteWatch::Looked() {
    if (!pixels_) return;
    all_ = false;
    ++looks_;
    for (size_t p = 0; p < kPages; ++p) {
        if (!written_[p]) continue;
        written_[p] = false;
        if (hot_[p]) continue;
        hot_[p] = true;
        // A page protected at look 32 and found written at look 33 doubles its wait from 32 to 64;
        // found at look 34, it goes back to 32.
        const bool atOnce = looks_ - protectedAt_[p] <= 1;
        rearm_[p] = atOnce ? std::min(2 * rearm_[p], kRearmMost) : kRearmEvery;
    }
    ProtectDue();
}

// The writable pages whose time is up are protected again, each run of neighbours in one call.
void WriteWatch::ProtectDue() {
    size_t first = 0, count = 0;
    // The extra pass at kPages is never due, so it closes a run that reaches the last page.
    for (size_t p = 0; p <= kPages; ++p) {
        const bool due = p < kPages && hot_[p] && looks_ % uint64_t(rearm_[p]) == 0;
        if (due) {
            if (count == 0) first = p;
            ++count;
            hot_[p] = false;
            protectedAt_[p] = looks_;
        } else if (count > 0) {
            Protect(pixels_ + first * kPage, count * kPage, false);
            count = 0;
        }
    }
}

const bool* WriteWatch::Rows() {
    if (!pixels_ || all_) return nullptr;
    std::fill(std::begin(rows_), std::end(rows_), false);
    for (size_t p = 0; p < kPages; ++p) {
        // A hot page is writable and its writes raise no fault, so it has to be reported whether
        // written or not.
        if (!written_[p] && !hot_[p]) continue;
        // Rows straddle pages: with 4096-byte pages, page 1 holds bytes 4096 to 8191, which gives
        // rows 6 to 12, and row 6 belongs to page 0 too.
        const size_t first = p * kPage / kVisibleWidth;
        const size_t last =
            std::min<size_t>(((p + 1) * kPage - 1) / kVisibleWidth, kVisibleHeight - 1);
        std::fill(rows_ + first, rows_ + last + 1, true);
    }
    // The caller gets the member array itself, which the next call refills.
    return rows_;
}

}  // namespace pc
