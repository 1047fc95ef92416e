// The window's visibility on X11 and the wait on the X connection.
#include "hosts/window/x11_visibility.h"

#include <SDL_syswm.h>
#include <poll.h>

namespace window {

namespace {

// Null when SDL can't describe the window or it isn't on X11; `id` may be null and is written only
// on success.
Display* DisplayOf(SDL_Window* window, Window* id) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    if (id) *id = info.info.x11.window;
    return info.info.x11.display;
}

}  // namespace

bool MapX11Window(SDL_Window* window) {
    Window id = 0;
    Display* display = DisplayOf(window, &id);
    if (!display) return false;
    // Set before mapping, so the server paints the newly exposed window black.
    XSetWindowBackground(display, id, BlackPixel(display, DefaultScreen(display)));
    XMapRaised(display, id);
    XFlush(display);
    return true;
}

void WatchX11Visibility(SDL_Window* window) {
    Window id = 0;
    Display* display = DisplayOf(window, &id);
    if (!display) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes)) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // XSelectInput replaces this client's whole mask for the window, so the current mask is kept
    // in, or SDL would lose its own events.
    XSelectInput(display, id, attributes.your_event_mask | VisibilityChangeMask);
}

// Needs the SDL_SYSWMEVENT that WatchX11Visibility enables. A partly covered window gives false,
// not nothing.
std::optional<bool> X11Obscured(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || e.syswm.msg->subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != VisibilityNotify) return std::nullopt;
    return x.xvisibility.state == VisibilityFullyObscured;
}

bool WaitForX11(SDL_Window* window, int wakeFd) {
    Display* display = DisplayOf(window, nullptr);
    if (!display) return false;
    // Events already in Xlib's queue don't make the socket readable, so poll alone could sleep on
    // them.
    if (XPending(display) > 0) return true;  // flushes, and reads what has come
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // No timeout; a negative `wakeFd` leaves just the X connection to wait on.
    poll(fds, wakeFd >= 0 ? 2 : 1, -1);  // a signal ends it early too
    return true;
}

}  // namespace window
