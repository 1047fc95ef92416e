// On X11 another client can destroy our window (xdotool windowclose does). Xlib's default
// answer to the errors that follow is to end the process; this guard turns them into "the
// window is gone", so that the run can still end through the program's own teardown.
#pragma once

#include <SDL.h>

namespace window {

// A display that went away ends the run at once: one line on stderr and the host's own status,
// with no exit handlers (SDL would spin or shut down twice on a dead connection); what the
// program wrote so far is kept, its text-mode ending is not pretended.
[[noreturn]] void DisplayWentAway();

// A lost connection to the X server ends the process through DisplayWentAway.
void GuardX11Connection();

// True when `window` lives on a Wayland compositor whose connection broke (SDL then sends
// SDL_QUIT, as if the user had asked to end).
bool WaylandDisplayLost(SDL_Window* window);

// Watches `window` when it lives on an X server; does nothing elsewhere. Wanted again before
// the window is destroyed, since GL drivers may have put their own error handler in place.
void GuardX11Window(SDL_Window* window);

// True once the X server has reported the watched window as no longer there.
bool X11WindowLost();

// Takes a window-manager event of `window`: its DestroyNotify (another client destroyed it)
// makes the window lost, whether or not any request of ours meets an error after it.
void NoteX11WindowDestroyed(SDL_Window* window, const SDL_Event& e);

// True once any watched window was lost: SDL_Quit would then trip over X errors that Xlib's
// default handler, which SDL puts back at its very end, makes fatal.
bool X11WindowEverLost();

// Our own window has been destroyed: its errors are collected, and the next window starts with
// a clean slate. Later errors about the old one are still swallowed.
void ForgetX11WindowLost();

}  // namespace window
