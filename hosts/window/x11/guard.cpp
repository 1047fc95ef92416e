// The X error handler of the window host, and the end of a run whose display went away.
#include "hosts/window/x11/guard.h"

#include <SDL_syswm.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdio>

#include "hosts/desktop/command_line.h"
#include "hosts/window/x11/window.h"

namespace window {

namespace {

Display* server = nullptr;
Window watched = 0;
int glxRequests = -1;     // the major opcode of the GLX extension's requests
int renderRequests = -1;  // and of XRender's, which draw into a picture of the window
bool lost = false;
bool everLost = false;
int (*previous)(Display*, XErrorEvent*) = nullptr;

// Errors about the watched window, about any window or drawable, or from GLX requests (GL
// drivers draw on drawables of their own) or XRender's (a window's picture goes with the window)
// mean the window is gone. Once it is, every error is taken as what follows from that (GL drivers
// then free resources that went with it). Any other error goes to the old handler.
int OnXError(Display* display, XErrorEvent* error) {
    const bool ours = error->resourceid == watched || error->error_code == BadWindow ||
                      error->error_code == BadDrawable || error->request_code == glxRequests ||
                      error->request_code == renderRequests;
    if (watched && (ours || lost)) {
        lost = everLost = true;
        return 0;
    }
    return previous ? previous(display, error) : 0;
}

// Xlib calls this when the connection breaks and ends the process if it returns.
int OnLostConnection(Display*) {
    DisplayWentAway();
}

}  // namespace

void DisplayWentAway() {
    std::fflush(stdout);
    static const char kLine[] = "qv7inv: the display went away\n";
    if (write(2, kLine, sizeof kLine - 1) < 0) {
        // nothing more to tell, and nowhere to tell it
    }
    _exit(desktop::kDisplayLostStatus);
}

bool WaylandDisplayLost(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_WAYLAND &&
           wl_display_get_error(info.info.wl.display) != 0;
}

void GuardX11Connection() {
    XSetIOErrorHandler(OnLostConnection);
}

void GuardX11Window(SDL_Window* window) {
    const std::optional<X11Window> x11 = X11WindowOf(window);
    if (!x11) return;
    server = x11->display;
    watched = x11->id;
    int event = 0, error = 0;
    if (!XQueryExtension(server, "GLX", &glxRequests, &event, &error)) glxRequests = -1;
    if (!XQueryExtension(server, "RENDER", &renderRequests, &event, &error)) renderRequests = -1;
    auto* old = XSetErrorHandler(OnXError);
    if (old != OnXError) previous = old;
}

bool X11WindowLost() {
    return lost;
}

void NoteX11WindowDestroyed(SDL_Window* window, const SDL_Event& e) {
    if (e.type != SDL_SYSWMEVENT || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = e.syswm.msg->msg.x11.event;
    if (x.type != DestroyNotify) return;
    const std::optional<X11Window> x11 = X11WindowOf(window);
    if (x11 && x.xdestroywindow.window == x11->id) lost = everLost = true;
}

bool X11WindowEverLost() {
    return everLost;
}

void ForgetX11WindowLost() {
    // SDL only flushes its request to destroy the window: the errors it may bring are taken here,
    // while this handler is in place, and not at SDL_Quit, which puts Xlib's own handler back.
    if (server) XSync(server, False);
    lost = false;
}

}  // namespace window
