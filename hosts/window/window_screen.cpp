// The window host's window, presenting, keyboard and ending.
#include "hosts/window/window_screen.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/screenshot.h"
#include "hosts/desktop/system.h"
#include "hosts/keyboard/pc_keys.h"
#include "hosts/window/keys.h"
#include "hosts/window/trace.h"
#include "hosts/window/x11/events.h"
#include "hosts/window/x11/guard.h"
#include "hosts/window/x11/visibility.h"

namespace window {

namespace {

constexpr int kHeldWaitMs = 500;  // a held wait's timeout where no display can be waited on
// SDL's pump runs at least this often, for what it does on its own time (a change of focus it
// waits to settle, keeping the screen saver off), even when the X server sends nothing.
constexpr int kPumpEvery = 30;

// The window cannot be had: one line on stderr, and the run ends with the host's status.
[[noreturn]] void Fail(core::HostCore& core, const char* what) {
    std::fprintf(stderr, "qv7inv: %s: %s\n", what, SDL_GetError());
    core.EndRun(desktop::kNoDisplayStatus);
}

}  // namespace

WindowScreen::WindowScreen() = default;

WindowScreen::~WindowScreen() {
    Shutdown();
}

// SDL falls back on drivers that show nothing to anyone (offscreen, dummy): for people, those
// mean no display. What libwayland and Xlib write on stderr while SDL looks is kept aside and
// dropped, so that the host's own line is the only one.
bool WindowScreen::OpenDisplay() {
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
            Shutdown();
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

// After another client destroyed the window, the process's exit closes the connection to the X
// server in place of SDL_Quit.
void WindowScreen::Shutdown() {
    CloseWindow();
    if (videoOpen_ && !X11WindowEverLost()) SDL_Quit();
    videoOpen_ = false;
}

// A retrace starts: it is presented.
bool WindowScreen::Show(const core::ShownPicture& shown, const core::Change& change, uint64_t n) {
    Trace("retrace", n);
    // The first picture that the window's background cannot show waits for it to be on the screen.
    if (mapping_ && !AllBlack(shown.Picture())) AwaitMap();
    return Draw(shown, &change, n);
}

void WindowScreen::ShowTyped(const pc::Keystroke& key) {
    Trace("show", key.scan);
}

bool WindowScreen::Lost() {
    return desktop::Interrupted() || X11WindowLost();
}

void WindowScreen::Screenshot(const pc::VisiblePicture& picture) {
    desktop::WriteScreenshot(folder_, picture);
}

// The window opens at the largest whole multiple of the picture that fits the desktop.
void WindowScreen::Open(const pc::VisiblePicture& picture) {
    int scale = 1;
    SDL_Rect desktop;
    if (SDL_GetDisplayUsableBounds(0, &desktop) == 0)
        scale = std::max(1, std::min(desktop.w / picture.width, desktop.h / picture.height));
    // A show's window on X11 maps in the fullscreen state the window manager is asked for: SDL's
    // own fullscreen would wait some 100 ms for the manager's answer before the title shows.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool x11 = driver && std::strcmp(driver, "x11") == 0;
    window_ = SDL_CreateWindow("qv7inv", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               picture.width * scale, picture.height * scale,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
                                   (Showing() && !x11 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    if (Showing()) SDL_ShowCursor(SDL_DISABLE);
    if (!window_) Fail(*core_, "cannot open a window");
    ShowTitle();
    GuardX11Window(window_);
    WatchX11Visibility(window_);
    // On X11 the window maps while the program goes on, and shows black until it draws.
    blank_ = mapping_ = MapX11Window(window_, Showing());
    managerFullscreen_ = Showing() && mapping_;
    if (!blank_) SDL_ShowWindow(window_);
    x11_ = X11Present::Open(window_);
    presenter_.Forget();
    pumpDue_ = true;
    SDL_StopTextInput();
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    Trace("window", uint64_t(w), uint64_t(h));
}

void WindowScreen::CloseWindow() {
    if (!window_) return;
    GuardX11Window(window_);  // a driver may have put its own error handler back
    // A window that another client destroyed is left to the process's exit: SDL would first wait
    // for it to be unmapped, which never comes.
    if (x11_ && X11WindowLost()) x11_->Abandon();
    x11_.reset();
    if (!X11WindowLost()) SDL_DestroyWindow(window_);
    ForgetX11WindowLost();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    window_ = nullptr;
    unmapped_ = minimized_ = obscured_ = false;
    Trace("closed");
}

// Brings the window's surface up to date with `shown`, of which `change` changed (or, with no
// change, with all that a new surface lacks) and sends the display what changed, or all of it
// again when the display lost it. The surface keeps what was drawn, so a picture that did not
// change costs nothing here and nothing is sent. A picture not drawn leaves the surface to be
// drawn whole the next time.
bool WindowScreen::Draw(const core::ShownPicture& shown, const core::Change* change, uint64_t n) {
    // The window's black background shows the picture until anything else is to be shown.
    if (X11WindowLost() || (blank_ && (!change || AllBlack(shown.Picture())))) {
        presenter_.Forget();
        return false;
    }
    blank_ = false;
    if (x11_) {
        if (const std::optional<bool> changed = DrawByServer(shown, change, n)) return *changed;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) Fail(*core_, "cannot draw in the window");
    if (surface->format->BytesPerPixel != 4)
        Fail(*core_, "cannot draw in a window of other than 32-bit pixels");
    const std::optional<SDL_Rect> rect =
        change ? presenter_.Update(surface, shown, *change) : presenter_.Refresh(surface, shown);
    if (rect) {
        SDL_UpdateWindowSurfaceRects(window_, &*rect, 1);
        Trace("present", n, uint64_t(rect->h));
    } else if (exposed_) {
        SDL_UpdateWindowSurface(window_);
        Trace("present", n, uint64_t(surface->h));
    }
    pumpDue_ = pumpDue_ || rect || exposed_;  // SDL waited for the server to take them
    exposed_ = false;
    return rect.has_value();
}

// At a fractional scale the picture goes to the server unscaled and the server scales it. At 1x
// and 2x the host's scaling, which copies whole rows and runs of one pixel, and the server's copy
// of what it sends cost less than the server's scaling does: the host scales. From 3x on the
// host would write nine pixels and more for each, which costs it more than twice what it costs
// unscaled: the server scales, and the window's process costs about what it costs at 1x. A
// window too large for the server's scaling hands it to the host for good.
std::optional<bool> WindowScreen::DrawByServer(const core::ShownPicture& shown,
                                               const core::Change* change, uint64_t n) {
    const int width = shown.Picture().width, height = shown.Picture().height;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const SDL_Rect r = Letterbox(w, h, width, height);
    constexpr int kLargestHostScale = 2;
    if (r.w % width == 0 && r.h % height == 0 && r.w / width <= kLargestHostScale) {
        x11_->Forget();
        return std::nullopt;
    }
    if (!x11_->Layout(w, h, width, height)) {
        x11_.reset();
        presenter_.Forget();
        return std::nullopt;
    }
    bool waited = false;
    SDL_Surface* image = x11_->Image(waited);
    const std::optional<SDL_Rect> rect =
        change ? presenter_.Update(image, shown, *change) : presenter_.Refresh(image, shown);
    x11_->Show(rect, exposed_);
    if (rect || exposed_) Trace("present", n, uint64_t(rect ? rect->h : h));
    pumpDue_ = pumpDue_ || waited;
    exposed_ = false;
    return rect.has_value();
}

// On X11, SDL's pump runs only when the server sent something, a present waited for the server,
// the window is new (SDL queues its first events itself), or its time has come.
void WindowScreen::TakeEvents() {
    if (x11_) x11_->Settle();
    if (!pumpDue_ && ++sincePump_ < kPumpEvery && !X11EventsWaiting(window_).value_or(true)) return;
    pumpDue_ = false;
    sincePump_ = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

// On X11 and Wayland the wait is on the display's connection; elsewhere SDL's own wait, which
// wakes at least twice a second so that Ctrl-C is seen, and which cannot end at a retrace.
bool WindowScreen::AwaitNews(int64_t until) {
    if (until != core::kNoDeadline) Trace("sleep", uint64_t(until));
    if (!WaitForDisplay(window_, desktop::InterruptWakeFd(), until)) {
        if (until != core::kNoDeadline) return false;
        SDL_WaitEventTimeout(nullptr, kHeldWaitMs);
    }
    desktop::DrainInterruptWake();
    return true;
}

void WindowScreen::HiddenChanged(bool hidden) {
    if (!hidden) exposed_ = true;
    Trace(hidden ? "hidden" : "shown");
}

void WindowScreen::Redraw(const core::ShownPicture& shown) {
    Draw(shown, nullptr, 0);
}

// The window asked to map is not on the screen yet: the events until it is.
void WindowScreen::AwaitMap() {
    while (mapping_ && !(core_ && core_->Ending())) {
        WaitForDisplay(window_, desktop::InterruptWakeFd(), core::kNoDeadline);
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
    }
    mapping_ = false;
}

void WindowScreen::PauseChanged(bool paused) {
    ShowTitle();
    Trace(paused ? "paused" : "resumed");
}

void WindowScreen::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            if (WaylandDisplayLost(window_)) DisplayWentAway();
            core_->EndFromOutside();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) core_->EndFromOutside();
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
            SDL_ShowCursor(Showing() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)
                               ? SDL_DISABLE
                               : SDL_ENABLE);
            break;
        case SDL_KEYDOWN:
            HandleKey(e.key);
            break;
        case SDL_SYSWMEVENT:
            if (const std::optional<bool> obscured = X11Obscured(e)) obscured_ = *obscured;
            NoteX11WindowDestroyed(window_, e);
            break;
        default:
            break;
    }
}

// The keys go to the core, which keeps the window's own.
void WindowScreen::HandleKey(const SDL_KeyboardEvent& key) {
    const std::optional<core::HostCore::Typed> typed =
        core_->KeyDown(unsigned(key.keysym.scancode), ModifiersOf(key.keysym.mod), key.repeat != 0);
    if (typed) Trace("key", typed->key.scan, typed->typed);
}

// A show's window made fullscreen by the window manager (SDL does not know it is) leaves it the
// same way.
void WindowScreen::ToggleFullscreen() {
    pumpDue_ = true;  // SDL waits for the server, and queues what it answered
    if (managerFullscreen_) {
        LeaveX11Fullscreen(window_);
        managerFullscreen_ = false;
        return;
    }
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowScreen::ShowTitle() {
    SDL_SetWindowTitle(window_, core_->Title().c_str());
}

}  // namespace window
