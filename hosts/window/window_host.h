// The window host: the machine's picture in an SDL2 window, taken at each emulated retrace start,
// the retraces paced by the monotonic clock (59.94 Hz), keys from the window, the window's own
// keys (fullscreen, pause, screenshot), and the ending from outside (window closed, Ctrl-C)
// turned into Esc keystrokes. One thread: everything here runs inside the machine's calls while
// the program waits for the retrace or a key.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "hosts/show/show_schedule.h"
#include "hosts/window/present.h"
#include "machine/machine.h"

namespace window {

class WindowHost : public pc::Host {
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
    // The show (show_mode.cpp): the window fullscreen from the start with no pointer, the
    // schedule's keys typed, the window kept and black between runs, Ctrl+Q ending the show.
    void StartShow(show::ShowSchedule& schedule);

    uint64_t Now() override { return now_; }
    void WaitUntil(uint64_t time) override;
    void WaitForKey(pc::Machine& m) override;
    void ModeChanged(pc::Machine& m, bool graphics) override;
    void RetraceStarted(pc::Machine& m, uint64_t n) override;
    // The window was closed, or Ctrl-C (or Ctrl+Q in a show) came: Esc until the program has
    // ended.
    bool Ending() override;

    static constexpr int kNoDisplayStatus = 69;     // EX_UNAVAILABLE
    static constexpr int kInterruptedStatus = 130;  // a second Ctrl-C: 128 + SIGINT
    static constexpr int kDisplayLostStatus = 74;   // EX_IOERR: the X server went away

  private:
    void OpenWindow(const pc::VisiblePicture& picture);
    void CloseWindow();
    void Show(const pc::VisiblePicture* picture, uint64_t n);
    void AwaitMap(pc::Machine& m);
    void HandleEvents(pc::Machine& m);
    void HandleEvent(pc::Machine& m, const SDL_Event& e);
    void HandleKey(pc::Machine& m, const SDL_KeyboardEvent& key);
    void Hold(pc::Machine& m);
    void SetPaused(bool paused);
    bool Hidden() const { return unmapped_ || minimized_ || obscured_; }
    bool Held() const { return paused_ || Hidden(); }
    void ToggleFullscreen();
    void Screenshot();
    void ShowTitle();
    void ShowBlack();
    bool ShowKey(const SDL_KeyboardEvent& key);

    int64_t origin_;    // CLOCK_MONOTONIC nanoseconds at time 0
    uint64_t now_ = 0;  // the machine's time, in dots
    bool videoOpen_ = false;
    SDL_Window* window_ = nullptr;
    Presenter presenter_;
    bool exposed_ = false;  // the display lost what the window showed: send it again
    bool blank_ = false;    // nothing drawn yet: the window's black background shows the picture
    bool mapping_ = false;  // asked to map, and not on the screen yet
    bool paused_ = false;   // Pause: the machine's clock and picture stand still
    // Nobody sees the window: unmapped, iconified, or (where the X server says so) fully covered.
    bool unmapped_ = false, minimized_ = false, obscured_ = false;
    bool ending_ = false;  // the window was closed or Ctrl-C came: Esc until the program ends
    show::ShowSchedule* schedule_ = nullptr;  // the show's, when one runs
    std::string folder_ = ".", folderName_;
};

}  // namespace window
