// Presenting on X11 with the server doing the scaling: the picture, unscaled, in an image shared
// with the server (MIT-SHM) that is a pixmap of its own where the server allows (else only its
// changed rectangle is put into a pixmap), drawn into the window scaled by XRender's nearest
// filter, black around it. Only the picture's own bytes cross to the server, not its scaled ones,
// and nothing waits for it: the image is written again only once the server has said it read it.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>

namespace window {

class X11Present {
  public:
    // Nothing when `window` lives on no X server or the server lacks what it takes (MIT-SHM on a
    // local connection, XRender, 32-bit pixels).
    static std::unique_ptr<X11Present> Open(SDL_Window* window);
    ~X11Present();
    X11Present(const X11Present&) = delete;
    X11Present& operator=(const X11Present&) = delete;

    // Lays a `width` x `height` picture out in a `windowWidth` x `windowHeight` window; false
    // when the window is too large for the server's fixed-point scaling.
    bool Layout(int windowWidth, int windowHeight, int width, int height);
    // The image of the laid-out picture's size, once the server has finished reading it; sets
    // `waited` when that took a round trip, which may leave events unseen by SDL's pump.
    SDL_Surface* Image(bool& waited);
    // Sends the rectangle `changed` of the image, if any, and draws it into the window; all of
    // the window when `whole` or the layout changed.
    void Show(const std::optional<SDL_Rect>& changed, bool whole);
    // Takes the server's word that it read the image, so that the word is no event for SDL.
    void Settle();
    // The window was drawn by other means: the next layout draws all of it.
    void Forget();
    // The window was destroyed by another client: its resources on the server went with it.
    void Abandon() { abandoned_ = true; }

  private:
    struct Server;
    explicit X11Present(std::unique_ptr<Server> server);
    std::unique_ptr<Server> s_;
    bool abandoned_ = false;
};

}  // namespace window
