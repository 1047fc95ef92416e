// The window's visibility on X11 and the wait on the display's connection.
#include "hosts/window/x11/visibility.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <wayland-client.h>

#include "hosts/desktop/system.h"
#include "hosts/window/x11/window.h"

namespace window {

bool MapX11Window(SDL_Window* window, bool fullscreen) {
    const std::optional<X11Window> x11 = X11WindowOf(window);
    if (!x11) return false;
    Display* display = x11->display;
    const Window id = x11->id;
    XSetWindowBackground(display, id, BlackPixel(display, DefaultScreen(display)));
    if (fullscreen) {
        const Atom state = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&state), 1);
    }
    XMapRaised(display, id);
    XFlush(display);
    return true;
}

void LeaveX11Fullscreen(SDL_Window* window) {
    const std::optional<X11Window> x11 = X11WindowOf(window);
    if (!x11) return;
    Display* display = x11->display;
    const Window id = x11->id;
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = id;
    e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0;  // _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[3] = 1;  // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display);
}

void WatchX11Visibility(SDL_Window* window) {
    const std::optional<X11Window> x11 = X11WindowOf(window);
    if (!x11) return;
    Display* display = x11->display;
    const Window id = x11->id;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, id, &attributes)) return;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    XSelectInput(display, id, attributes.your_event_mask | VisibilityChangeMask);
}

std::optional<bool> X11Obscured(const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || e.syswm.msg->subsystem != SDL_SYSWM_X11) return std::nullopt;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != VisibilityNotify) return std::nullopt;
    return x.xvisibility.state == VisibilityFullyObscured;
}

namespace {

// A poll of `fds` that ends at `until` at the latest, to the nanosecond; a signal ends it early.
void PollUntil(pollfd* fds, nfds_t count, int64_t until) {
    if (until == core::kNoDeadline) {
        ppoll(fds, count, nullptr, nullptr);
        return;
    }
    const int64_t left = until - desktop::MonotonicNs();
    if (left <= 0) return;
    const timespec timeout = {time_t(left / desktop::kNsPerSecond),
                              long(left % desktop::kNsPerSecond)};
    ppoll(fds, count, &timeout, nullptr);
}

}  // namespace

bool WaitForDisplay(SDL_Window* window, int wakeFd, int64_t until) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info)) return false;
    pollfd fds[2] = {{-1, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 2 : 1;
    if (info.subsystem == SDL_SYSWM_X11) {
        Display* display = info.info.x11.display;
        if (XPending(display) > 0) return true;  // flushes, and reads what has come
        fds[0].fd = ConnectionNumber(display);
        PollUntil(fds, count, until);
        return true;
    }
    if (info.subsystem == SDL_SYSWM_WAYLAND) {
        // Libwayland's protocol for a wait of one's own: events already read are dispatched
        // (SDL's handlers queue them as SDL events) and end the wait at once; else the read is
        // prepared, so that nothing slips in between, and given up again after the poll, for
        // SDL's next pump to do.
        wl_display* display = info.info.wl.display;
        if (wl_display_prepare_read(display) != 0) {
            wl_display_dispatch_pending(display);
            return true;
        }
        wl_display_flush(display);
        fds[0].fd = wl_display_get_fd(display);
        PollUntil(fds, count, until);
        wl_display_cancel_read(display);
        return true;
    }
    return false;
}

}  // namespace window
