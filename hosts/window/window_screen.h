// The window host's screen: the machine's picture in an SDL2 window (drawn by the host into the
// window's surface, or on X11 at a fractional scale handed to the server to scale), keys from
// the window, and the ending from outside (the window closed, Ctrl-C, the X server's window
// gone). The clock, the hold, the window's own keys and the show are the host core's.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hosts/desktop/window_run.h"
#include "hosts/window/present.h"
#include "hosts/window/x11/present.h"

namespace window {

class WindowScreen : public desktop::DesktopScreen {
  public:
    WindowScreen();
    ~WindowScreen() override;
    WindowScreen(const WindowScreen&) = delete;
    WindowScreen& operator=(const WindowScreen&) = delete;

    // Starts SDL's video; false when there is no display at all (no X11, Wayland or KMS).
    bool OpenDisplay();
    // Closes the window if one is open and shuts SDL down.
    void Shutdown();

    bool IsOpen() const override { return window_ != nullptr; }
    void Open(const pc::VisiblePicture& picture) override;
    void Close(const core::ShownPicture&, uint64_t) override { CloseWindow(); }
    bool Show(const core::ShownPicture& shown, const core::Change& change, uint64_t n) override;
    void PauseChanged(bool paused) override;
    void ToggleFullscreen() override;
    void Screenshot(const pc::VisiblePicture& picture) override;
    void ShowTyped(const pc::Keystroke& key) override;
    void TakeEvents() override;
    bool Hidden() const override { return !mapping_ && (unmapped_ || minimized_ || obscured_); }
    void HiddenChanged(bool hidden) override;
    void Redraw(const core::ShownPicture& shown) override;
    bool AwaitNews(int64_t until) override;
    bool Lost() override;

  private:
    void CloseWindow();
    // Draws what changed (`change`, or with none all that the surface lacks); true when the
    // screen changed.
    bool Draw(const core::ShownPicture& shown, const core::Change* change, uint64_t n);
    // Whether the screen changed, or nothing when the server does not scale at this size.
    std::optional<bool> DrawByServer(const core::ShownPicture& shown, const core::Change* change,
                                     uint64_t n);
    void HandleEvent(const SDL_Event& e);
    void HandleKey(const SDL_KeyboardEvent& key);
    void AwaitMap();
    void ShowTitle();

    bool videoOpen_ = false;
    SDL_Window* window_ = nullptr;
    Presenter presenter_;
    std::unique_ptr<X11Present> x11_;  // the server scales the picture; without it, the host does
    bool exposed_ = false;             // the display lost what the window showed: send it again
    bool blank_ = false;    // nothing drawn yet: the window's black background shows the picture
    bool mapping_ = false;  // asked to map, and not on the screen yet
    bool managerFullscreen_ = false;  // a show's window, fullscreen by the window manager's doing
    int sincePump_ = 0;               // event takings since SDL's pump last ran
    bool pumpDue_ = false;            // SDL may hold events that the X connection does not show
    // Nobody sees the window: unmapped, iconified, or (where the X server says so) fully covered.
    bool unmapped_ = false, minimized_ = false, obscured_ = false;
};

}  // namespace window
