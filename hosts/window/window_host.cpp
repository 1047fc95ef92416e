// The window host's clock, window, presenting, keyboard and ending.
#include "hosts/window/window_host.h"

#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/window/keys.h"
#include "hosts/window/trace.h"
#include "hosts/window/x11_guard.h"

namespace window {

namespace {

constexpr int64_t kNsPerSecond = 1000000000;
constexpr pc::Keystroke kEsc = {0x01, 0x1B};

volatile sig_atomic_t interrupted = 0;

// Ctrl-C: the first asks the program to end through its teardown, a second ends it at once.
void OnInterrupt(int) {
    if (interrupted) _exit(WindowHost::kInterruptedStatus);
    interrupted = 1;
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

// The largest rectangle of 4:3 proportions centred in a w x h output.
SDL_Rect Letterbox(int w, int h) {
    SDL_Rect r{0, 0, w, h};
    if (int64_t(w) * kHeight > int64_t(h) * kWidth) {
        r.w = int(int64_t(h) * kWidth / kHeight);
        r.x = (w - r.w) / 2;
    } else {
        r.h = int(int64_t(w) * kHeight / kWidth);
        r.y = (h - r.h) / 2;
    }
    return r;
}

// True when the renderer draws through OpenGL on a software rasterizer (Mesa's llvmpipe or
// softpipe, as on an X server without a GPU): there GL costs most of a core for this one picture a
// frame, while SDL's own software renderer needs a tenth of that.
bool OnSoftwareGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(0x1F01) : nullptr;  // GL_RENDERER
    if (!name) return false;
    const char* text = reinterpret_cast<const char*>(name);
    return std::strstr(text, "llvmpipe") || std::strstr(text, "softpipe") ||
           std::strstr(text, "Software Rasterizer");
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "qv7inv: %s: %s\n", what, SDL_GetError());
    std::exit(WindowHost::kNoDisplayStatus);
}

}  // namespace

WindowHost::WindowHost() : origin_(MonotonicNs()) {
    prctl(PR_SET_TIMERSLACK, 1UL);  // wake at the retrace edge itself, not up to 50 us later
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
    return true;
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

void WindowHost::ModeChanged(pc::Machine&, bool graphics) {
    if (graphics) {
        if (!window_) OpenWindow();
    } else {
        CloseWindow();
    }
}

// A retrace starts: present it, then take the window's events (keys typed now are seen by the
// program as soon as the wait returns).
void WindowHost::RetraceStarted(pc::Machine& m, uint64_t n) {
    if (!window_) return;
    Trace("retrace", n);
    Present(m, n);
    HandleEvents(m);
    if (Ending() && !m.KeyWaitingInBuffer()) m.TypeKey(kEsc);
}

bool WindowHost::Ending() {
    if (interrupted || X11WindowLost()) ending_ = true;
    return ending_;
}

// The window is shown only once its renderer exists: SDL may recreate it for GL, and the one
// that appears is then the one that stays. GL on a software rasterizer gives way to SDL's
// software renderer, drawing straight into the window's own X11 (MIT-SHM) surface.
void WindowHost::OpenWindow() {
    int scale = 1;
    SDL_Rect desktop;
    if (SDL_GetDisplayUsableBounds(0, &desktop) == 0)
        scale = std::max(1, std::min(desktop.w / kWidth, desktop.h / kHeight));
    auto newWindow = [scale] {
        return SDL_CreateWindow(
            "qv7inv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth * scale,
            kHeight * scale, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    };
    window_ = newWindow();
    if (!window_) Fail("cannot open a window");
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ && OnSoftwareGl(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        SDL_DestroyWindow(window_);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window_ = newWindow();
        if (!window_) Fail("cannot open a window");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) Fail("cannot draw in the window");
    texture_ = CreatePictureTexture(renderer_);
    textureScale_ = 1;
    if (!texture_) Fail("cannot make the window's picture");
    GuardX11Window(window_);
    SDL_ShowWindow(window_);
    presenter_.Forget();
    SDL_StopTextInput();
    SDL_RendererInfo info = {};
    SDL_GetRendererInfo(renderer_, &info);
    keepsPicture_ = info.flags & SDL_RENDERER_SOFTWARE;
    redraw_ = true;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Trace("window", uint64_t(w), uint64_t(h));
    Trace("renderer", keepsPicture_ ? 0 : 1);
}

void WindowHost::CloseWindow() {
    if (!window_) return;
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    GuardX11Window(window_);  // the GL driver may have put its own error handler back
    SDL_DestroyWindow(window_);
    ForgetX11WindowLost();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    Trace("closed");
}

// GL's back buffer is undefined after a swap: there every retrace is drawn and presented. SDL's
// software renderer keeps what it drew in the window's surface, which the X server goes on
// showing: there the picture is drawn and sent only when it changed or the window did (exposed,
// resized), since sending the same 5 MB again costs the X server as much as the first time. That
// renderer also scales slowly, so when the window shows the picture at a whole multiple of its
// size, its texture is made that size and the conversion scales.
void WindowHost::Present(pc::Machine& m, uint64_t n) {
    if (X11WindowLost()) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Rect picture = Letterbox(w, h);
    const int whole = picture.w / kWidth;
    const int scale = keepsPicture_ && whole > 1 && whole <= 4 && picture.w == kWidth * whole &&
                              picture.h == kHeight * whole
                          ? whole
                          : 1;
    if (scale != textureScale_) {
        SDL_Texture* texture = CreatePictureTexture(renderer_, scale);
        if (texture) {
            SDL_DestroyTexture(texture_);
            texture_ = texture;
            textureScale_ = scale;
            presenter_.Forget();
        }
    }
    const bool changed =
        presenter_.Update(texture_, textureScale_, m.Visible(), m.Dac(), m.DacChanges());
    if (!changed && !redraw_ && keepsPicture_) return;
    if (picture.w != w || picture.h != h) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, &picture);
    SDL_RenderPresent(renderer_);
    redraw_ = false;
    Trace("present", n, changed);
}

void WindowHost::HandleEvents(pc::Machine& m) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                ending_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) ending_ = true;
                redraw_ = true;
                // The pointer hides in fullscreen, however the window got there.
                SDL_ShowCursor(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN ? SDL_DISABLE
                                                                                   : SDL_ENABLE);
                break;
            case SDL_KEYDOWN:
                HandleKey(m, e.key);
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                presenter_.Forget();
                redraw_ = true;
                break;
            default:
                break;
        }
    }
}

// F11 and Alt+Enter belong to the window; every other key goes to the BIOS buffer, repeats
// included, and a full buffer drops it.
void WindowHost::HandleKey(pc::Machine& m, const SDL_KeyboardEvent& key) {
    const SDL_Scancode code = key.keysym.scancode;
    const bool enter = code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER;
    if (code == SDL_SCANCODE_F11 || (enter && (key.keysym.mod & KMOD_ALT))) {
        if (!key.repeat) ToggleFullscreen();
        return;
    }
    pc::Keystroke k;
    if (!KeystrokeOf(code, key.keysym.mod, k)) return;
    const bool typed = m.TypeKey(k);
    Trace("key", k.scan, typed);
}

void WindowHost::ToggleFullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace window
