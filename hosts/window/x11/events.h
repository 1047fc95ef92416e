// Whether the X server has sent anything for SDL's event pump, found without SDL: SDL's pump
// reads the connection several times over each time it runs, which costs a still window more
// than anything else it does at a retrace.
#pragma once

#include <SDL.h>

#include <optional>

namespace window {

// True when Xlib holds events of the X connection of `window` or the connection has something
// to read; false when neither; nothing when `window` lives on no X server. It does not read the
// connection: events that a wait for a reply read in (XSync) may sit unseen in XCB's queue, so
// SDL's pump must run after any request that waits.
std::optional<bool> X11EventsWaiting(SDL_Window* window);

}  // namespace window
