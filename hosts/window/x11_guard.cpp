// The X error handler of the window host.
#include "hosts/window/x11_guard.h"

#include <SDL_syswm.h>

namespace window {

namespace {

Window watched = 0;
bool lost = false;
int (*previous)(Display*, XErrorEvent*) = nullptr;

// Errors about the watched window (or any window or drawable while one is watched: GL drivers
// name their own drawables) mean the window is gone; any other error goes to the old handler.
int OnXError(Display* display, XErrorEvent* error) {
    const bool ours = error->resourceid == watched || error->error_code == BadWindow ||
                      error->error_code == BadDrawable;
    if (watched && ours) {
        lost = true;
        return 0;
    }
    return previous ? previous(display, error) : 0;
}

}  // namespace

void GuardX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watched = info.info.x11.window;
    auto* old = XSetErrorHandler(OnXError);
    if (old != OnXError) previous = old;
}

bool X11WindowLost() {
    return lost;
}

void ForgetX11WindowLost() {
    lost = false;
}

}  // namespace window
