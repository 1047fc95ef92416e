// The window host's clock, window, presenting, keyboard and ending.
#include "hosts/window/window_host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hosts/window/keys.h"
#include "hosts/window/trace.h"
#include "hosts/window/x11_guard.h"
#include "hosts/window/x11_visibility.h"
#include "shared/dac/dac.h"
#include "shared/files/whole_file.h"
#include "shared/png/png_write.h"

namespace window {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr int kHeldWaitMs = 500;  // a held wait's timeout where no X connection can be waited on
constexpr pc::Keystroke kEsc = {0x01, 0x1B};

volatile sig_atomic_t interrupted = 0;
int wakeFds[2] = {-1, -1};  // a pipe that Ctrl-C writes to, to end a wait for the window's events

// Ctrl-C: the first asks the program to end through its teardown, a second ends it at once.
void OnInterrupt(int) {
    if (interrupted) _exit(WindowHost::kInterruptedStatus);
    interrupted = 1;
    const int saved = errno;
    if (wakeFds[1] >= 0 && write(wakeFds[1], "", 1) < 0) {
    }  // a full pipe wakes the wait as well
    errno = saved;
}

int64_t MonotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

// Dots of the 25.175 MHz clock to nanoseconds, rounded up, so that a sleep until NsOf(t) has
// always reached dot t.
int64_t NsOf(uint64_t dots) {
    const uint64_t s = dots / pc::kDotClockHz, rest = dots % pc::kDotClockHz;
    return int64_t(s) * kNsPerSecond +
           int64_t((rest * kNsPerSecond + pc::kDotClockHz - 1) / pc::kDotClockHz);
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "qv7inv: %s: %s\n", what, SDL_GetError());
    std::exit(WindowHost::kNoDisplayStatus);
}

}  // namespace

WindowHost::WindowHost() : origin_(MonotonicNs()) {
    prctl(PR_SET_TIMERSLACK, 1UL);  // wake at the retrace edge itself, not up to 50 us later
    if (wakeFds[0] < 0 && pipe2(wakeFds, O_NONBLOCK | O_CLOEXEC) != 0) wakeFds[0] = wakeFds[1] = -1;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

WindowHost::~WindowHost() {
    Close();
}

// SDL falls back on drivers that show nothing to anyone (offscreen, dummy): for people, those
// mean no display. What libwayland and Xlib write on stderr while SDL looks is kept aside and
// dropped, so that the host's own line is the only one.
bool WindowHost::OpenDisplay() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::fflush(stderr);
    FILE* aside = std::tmpfile();
    const int saved = dup(2);
    if (aside && saved >= 0) dup2(fileno(aside), 2);
    // The host takes no text, only keys: Xlib need not read the locale's table of compose
    // sequences, which takes a good part of SDL's start-up.
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    const bool started = SDL_Init(SDL_INIT_VIDEO) == 0;
    std::fflush(stderr);
    if (aside && saved >= 0) dup2(saved, 2);
    if (saved >= 0) close(saved);
    if (aside) std::fclose(aside);
    if (!started) return false;
    videoOpen_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    for (const char* none : {"offscreen", "dummy", "evdev"}) {
        if (driver && std::strcmp(driver, none) == 0) {
            Close();
            return false;
        }
    }
    // On X11 the window's surface is an image in memory shared with the server (MIT-SHM), sent
    // rectangle by rectangle: no GL context, so no GL driver loaded and none of its threads.
    // Elsewhere (Wayland) SDL has no such surface and draws the one it gives through a renderer of
    // its own.
    if (driver && std::strcmp(driver, "x11") == 0) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        GuardX11Connection();
    }
    return true;
}

void WindowHost::SetFolder(const std::string& path, const std::string& name) {
    folder_ = path;
    folderName_ = name;
}

// After another client destroyed the window, the process's exit closes the connection to the X
// server in place of SDL_Quit.
void WindowHost::Close() {
    CloseWindow();
    if (videoOpen_ && !X11WindowEverLost()) SDL_Quit();
    videoOpen_ = false;
}

// The program polls the retrace: the thread sleeps until the machine's next edge on the
// monotonic clock, and the machine's time becomes that edge. Between two waits the machine's time
// stands still, as on the headless host: what the program and this host do in between (drawing,
// presenting) takes no emulated time, so no host delay can swallow the 64 us retrace pulse. A
// wait that wakes more than a frame late moves the clock's origin on instead of rushing through
// the retraces it missed.
void WindowHost::WaitUntil(uint64_t time) {
    if (time <= now_) return;
    const int64_t deadline = origin_ + NsOf(time);
    int64_t real = MonotonicNs();
    while (real < deadline) {
        const timespec t = {time_t(deadline / kNsPerSecond), long(deadline % kNsPerSecond)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);  // a signal ends it early
        real = MonotonicNs();
    }
    if (real - deadline > NsOf(pc::kFrameTicks)) origin_ += real - deadline;
    now_ = time;
}

// The program reads a key and none waits: the screen goes on being shown, retrace by retrace,
// until a key comes (or the ending types one).
void WindowHost::WaitForKey(pc::Machine& m) {
    if (Ending()) {
        m.TypeKey(kEsc);
        return;
    }
    if (window_) HandleEvents(m);
    if (m.KeyWaitingInBuffer()) return;
    m.AdvanceTo(m.Graphics() ? m.RetraceStartTime(m.Retraces() + 1) : Now() + pc::kFrameTicks);
}

// The window opens at the mode set, which takes effect on the emulated PC when it is shown: the
// clock's origin moves on by the time the window took to appear, so the first retrace comes a
// frame after that, not at once.
void WindowHost::ModeChanged(pc::Machine& m, bool graphics) {
    if (graphics) {
        if (!window_) OpenWindow(m.Picture());
        m.WatchVideoWrites();  // so that a still picture costs no comparison
        origin_ = MonotonicNs() - NsOf(now_);
        if (schedule_) schedule_->Start();
    } else if (schedule_) {
        ShowBlack();
    } else {
        CloseWindow();
    }
}

// A retrace starts: present it, then take the window's events (keys typed now are seen by the
// program as soon as the wait returns).
void WindowHost::RetraceStarted(pc::Machine& m, uint64_t n) {
    if (!window_) return;
    Trace("retrace", n);
    const pc::VisiblePicture picture = m.WatchedPicture();
    // The first picture that the window's background cannot show waits for it to be on the screen.
    if (mapping_ && !AllBlack(picture)) AwaitMap(m);
    Show(&picture, n);
    m.PictureSeen();
    HandleEvents(m);
    if (Ending()) {
        if (!m.KeyWaitingInBuffer()) m.TypeKey(kEsc);
    } else if (schedule_) {
        if (const std::optional<pc::Keystroke> k = schedule_->RetraceStarted(m, n))
            Trace("show", k->scan);
    }
}

bool WindowHost::Ending() {
    if (interrupted || X11WindowLost()) ending_ = true;
    return ending_;
}

// The window opens at the largest whole multiple of the picture that fits the desktop.
void WindowHost::OpenWindow(const pc::VisiblePicture& picture) {
    int scale = 1;
    SDL_Rect desktop;
    if (SDL_GetDisplayUsableBounds(0, &desktop) == 0)
        scale = std::max(1, std::min(desktop.w / picture.width, desktop.h / picture.height));
    window_ = SDL_CreateWindow(
        "qv7inv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picture.width * scale,
        picture.height * scale,
        SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (schedule_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (!window_) Fail("cannot open a window");
    ShowTitle();
    GuardX11Window(window_);
    WatchX11Visibility(window_);
    // On X11 the window maps while the program goes on, and shows black until it draws.
    blank_ = mapping_ = MapX11Window(window_);
    if (!blank_) SDL_ShowWindow(window_);
    presenter_.Forget();
    SDL_StopTextInput();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Trace("window", uint64_t(w), uint64_t(h));
}

void WindowHost::CloseWindow() {
    if (!window_) return;
    GuardX11Window(window_);  // a driver may have put its own error handler back
    SDL_DestroyWindow(window_);
    ForgetX11WindowLost();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    window_ = nullptr;
    paused_ = false;
    unmapped_ = minimized_ = obscured_ = false;
    Trace("closed");
}

// Brings the window's surface up to date with `picture` (or, with none, with the picture last
// shown, which a new surface needs) and sends the display what changed, or all
// of it again when the display lost it. The surface keeps what was drawn, so a picture that did
// not change costs a comparison and nothing is sent.
void WindowHost::Show(const pc::VisiblePicture* picture, uint64_t n) {
    if (X11WindowLost()) return;
    // The window's black background shows the picture until anything else is to be shown.
    if (blank_ && (!picture || AllBlack(*picture))) return;
    blank_ = false;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) Fail("cannot draw in the window");
    if (surface->format->BytesPerPixel != 4)
        Fail("cannot draw in a window of other than 32-bit pixels");
    const std::optional<SDL_Rect> changed =
        picture ? presenter_.Update(surface, *picture) : presenter_.Refresh(surface);
    if (changed) {
        SDL_UpdateWindowSurfaceRects(window_, &*changed, 1);
        Trace("present", n, uint64_t(changed->h));
    } else if (exposed_) {
        SDL_UpdateWindowSurface(window_);
        Trace("present", n, uint64_t(surface->h));
    }
    exposed_ = false;
}

// The events waiting; after a Pause among them, or when nobody can see the window, the wait for
// the next.
void WindowHost::HandleEvents(pc::Machine& m) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(m, e);
    if (Held()) Hold(m);
}

// Paused, or a window nobody sees: the program's time stands still, and so does its picture,
// until Pause comes again and the window shows (or the run is ended from outside). The thread
// blocks until the display or Ctrl-C has news, with no timer. A paused window goes on being
// redrawn, resized and toggled; one nobody sees is not drawn at all. The program's keyboard takes
// nothing meanwhile. The clock's origin moves on by the hold, so the program resumes one frame
// after the one it stopped at.
void WindowHost::Hold(pc::Machine& m) {
    const int64_t since = MonotonicNs();
    if (Hidden()) Trace("hidden");
    while (Held() && !Ending()) {
        if (!WaitForX11(window_, wakeFds[0])) SDL_WaitEventTimeout(nullptr, kHeldWaitMs);
        char drained[16];
        while (wakeFds[0] >= 0 && read(wakeFds[0], drained, sizeof drained) > 0) {
        }
        const bool wasHidden = Hidden();
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(m, e);
        if (wasHidden && !Hidden()) {
            exposed_ = true;
            Trace("shown");
        } else if (!wasHidden && Hidden()) {
            Trace("hidden");
        }
        if (!Hidden()) Show(nullptr, m.Retraces());
    }
    if (paused_) SetPaused(false);
    unmapped_ = minimized_ = obscured_ = false;  // an ending run goes on to its end unheld
    origin_ += MonotonicNs() - since;
}

// The window asked to map is not on the screen yet: the events until it is.
void WindowHost::AwaitMap(pc::Machine& m) {
    while (mapping_ && !Ending()) {
        WaitForX11(window_, wakeFds[0]);
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(m, e);
    }
    mapping_ = false;
}

void WindowHost::SetPaused(bool paused) {
    paused_ = paused;
    ShowTitle();
    Trace(paused ? "paused" : "resumed");
}

void WindowHost::HandleEvent(pc::Machine& m, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            if (WaylandDisplayLost(window_)) DisplayWentAway();
            ending_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) ending_ = true;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) exposed_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_EXPOSED)
                mapping_ = false;
            if (e.window.event == SDL_WINDOWEVENT_HIDDEN) unmapped_ = true;
            if (e.window.event == SDL_WINDOWEVENT_SHOWN) unmapped_ = false;
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimized_ = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_MAXIMIZED)
                minimized_ = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) presenter_.Forget();
            // The pointer hides in fullscreen, however the window got there, and in a show.
            SDL_ShowCursor(schedule_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)
                               ? SDL_DISABLE
                               : SDL_ENABLE);
            break;
        case SDL_KEYDOWN:
            HandleKey(m, e.key);
            break;
        case SDL_SYSWMEVENT:
            if (const std::optional<bool> obscured = X11Obscured(e)) obscured_ = *obscured;
            break;
        default:
            break;
    }
}

// The window's own keys never reach the program: F11 and Alt+Enter (fullscreen), Pause, and
// Ctrl+F5 (screenshot). Every other key goes to the BIOS buffer, repeats included, and a full
// buffer drops it; while paused, nothing does.
void WindowHost::HandleKey(pc::Machine& m, const SDL_KeyboardEvent& key) {
    if (schedule_ && ShowKey(key)) return;
    const SDL_Scancode code = key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    const bool hostKey = code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT)) ||
                         code == SDL_SCANCODE_PAUSE ||
                         (code == SDL_SCANCODE_F5 && (key.keysym.mod & KMOD_CTRL));
    if (hostKey) {
        if (key.repeat) return;
        if (code == SDL_SCANCODE_PAUSE) {
            SetPaused(!paused_);
        } else if (code == SDL_SCANCODE_F5) {
            Screenshot();
        } else {
            ToggleFullscreen();
        }
        return;
    }
    if (paused_) return;
    const std::optional<pc::Keystroke> k = KeystrokeOf(code, key.keysym.mod);
    if (!k) return;
    const bool typed = m.TypeKey(*k);
    Trace("key", k->scan, typed);
}

void WindowHost::ToggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The picture the window shows, through the DAC, as a PNG in the invitation's folder under the
// first name qv7inv-NNN.png not taken; never over a file that is there.
void WindowHost::Screenshot() {
    const pc::VisiblePicture shown = presenter_.Shown();
    std::vector<uint8_t> rgb(size_t(shown.Pixels()) * 3);
    dac::VisibleToRgb(shown.pixels, shown.Pixels(), shown.dac, rgb.data());
    std::string error;
    const std::vector<uint8_t> png =
        png::EncodeRgbPng(rgb.data(), shown.width, shown.height, error);
    if (png.empty()) {
        std::fprintf(stderr, "qv7inv: cannot make the screenshot: %s\n", error.c_str());
        return;
    }
    // Written beside its name and put in place only where no file is: never half a file, never
    // over one that appeared meanwhile.
    for (int number = 1; number < 100000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "qv7inv-%03d.png", number);
        struct stat st;
        if (lstat(name, &st) == 0) continue;
        const std::string path = folder_ + "/" + name;
        files::WholeFile file;
        if (file.Begin(name, files::WholeFile::Target::kFile, error)) {
            file.Write(png.data(), png.size());
            if (file.Commit(error, false)) {
                std::fprintf(stderr, "qv7inv: screenshot %s\n", path.c_str());
                return;
            }
            if (errno == EEXIST) continue;
        }
        std::fprintf(stderr, "qv7inv: %s: %s\n", path.c_str(), error.c_str());
        return;
    }
}

// "qv7inv - FOLDER", and while paused, how to go on.
void WindowHost::ShowTitle() {
    std::string title = "qv7inv";
    if (!folderName_.empty()) title += " - " + folderName_;
    if (paused_) title += " (paused: Pause goes on)";
    SDL_SetWindowTitle(window_, title.c_str());
}

}  // namespace window
