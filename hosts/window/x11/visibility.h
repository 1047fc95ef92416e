// What the X server says of whether anyone can see the window, and a wait on the display's
// connection (X11 or Wayland) that a signal can end: a held window blocks until the display has
// news.
#pragma once

#include <SDL.h>

#include <optional>

namespace window {

// Maps `window` at once, not waiting for the window manager, on a black background that the X
// server paints itself until anything is drawn; `fullscreen` asks the manager to map it so
// (_NET_WM_STATE). False on other displays: nothing was done.
bool MapX11Window(SDL_Window* window, bool fullscreen);

// Asks the window manager to take `window` out of the fullscreen state MapX11Window asked for.
void LeaveX11Fullscreen(SDL_Window* window);

// Asks the X server to say when `window` becomes fully covered or seen again (VisibilityNotify,
// through SDL's window-manager events); does nothing on other displays.
void WatchX11Visibility(SDL_Window* window);

// From a window-manager event: true when it says the window is now fully covered, false when
// some of it shows; nothing when it says neither.
std::optional<bool> X11Obscured(const SDL_Event& e);

// Blocks until the display of `window` (an X server or a Wayland compositor) has an event for
// SDL or `wakeFd` (a signal's pipe) can be read, or until the monotonic clock reaches `until`
// (nanoseconds; core::kNoDeadline: no timeout): the requests still buffered go out first.
// False when `window` lives on neither, so that nothing was waited for.
bool WaitForDisplay(SDL_Window* window, int wakeFd, int64_t until);

}  // namespace window
