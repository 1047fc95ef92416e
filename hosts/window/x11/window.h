// The X server's connection and the X id of an SDL window, as SDL tells them.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

namespace window {

struct X11Window {
    Display* display;
    Window id;
};

// Nothing when `window` lives on no X server.
inline std::optional<X11Window> X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

}  // namespace window
