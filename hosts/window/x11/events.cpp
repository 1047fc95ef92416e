// The look at the X connection's events.
#include "hosts/window/x11/events.h"

#include <poll.h>

#include "hosts/window/x11/window.h"

namespace window {

std::optional<bool> X11EventsWaiting(SDL_Window* window) {
    // The connection of the window asked about last, found through SDL once for each window.
    static SDL_Window* known = nullptr;
    static Display* display = nullptr;
    if (window != known) {
        const std::optional<X11Window> x11 = X11WindowOf(window);
        known = window;
        display = x11 ? x11->display : nullptr;
    }
    if (!display) return std::nullopt;
    if (QLength(display) > 0) return true;
    pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    return poll(&fd, 1, 0) != 0;  // an error too: SDL's pump finds out what it is
}

}  // namespace window
