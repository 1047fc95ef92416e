// The window host: the machine's picture in an SDL2 window, taken at each emulated retrace start,
// keys from the window, the window's own keys (fullscreen, pause, screenshot), and the ending
// from outside (the window closed, Ctrl-C, the X server's window gone). The clock, the window's
// life and the show are the desktop hosts' (hosts/desktop).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hosts/desktop/desktop_host.h"
#include "hosts/window/present.h"
#include "hosts/window/x11_present.h"

namespace window {

class WindowHost : public desktop::DesktopHost {
  public:
    WindowHost();
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Starts SDL's video; false when there is no display at all (no X11, Wayland or KMS).
    bool OpenDisplay();
    // Closes the window if one is open and shuts SDL down.
    void Close();
    // The invitation's folder: named in the window's title, where screenshots go.
    void SetFolder(const std::string& path, const std::string& name);

  protected:
    bool WindowOpen() const override { return window_ != nullptr; }
    void OpenWindow(const pc::VisiblePicture& picture) override;
    void CloseWindow() override;
    bool Present(pc::Machine& m, uint64_t n) override;
    void HandleEvents(pc::Machine& m) override;
    bool Hidden() const override { return !mapping_ && (unmapped_ || minimized_ || obscured_); }
    bool AwaitEvents(int64_t until) override;
    void PauseChanged() override;
    void HiddenChanged(bool hidden) override;
    void RedrawHeld(pc::Machine& m) override;
    bool WindowLost() override;
    void ShowBlack() override;  // show_mode.cpp
    void ShowTyped(const pc::Keystroke& key) override;

  private:
    // True when the screen changed.
    bool Show(const pc::VisiblePicture* picture, uint64_t n);
    // Whether the screen changed, or nothing when the server does not scale at this size.
    std::optional<bool> ShowByServer(const pc::VisiblePicture* picture, uint64_t n);
    void HandleEvent(pc::Machine& m, const SDL_Event& e);
    void HandleKey(pc::Machine& m, const SDL_KeyboardEvent& key);
    void AwaitMap(pc::Machine& m);
    void ToggleFullscreen();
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
    std::string folder_ = ".", folderName_;
};

}  // namespace window
