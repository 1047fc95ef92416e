// The Windows host: the machine's picture in a native window (an 8-bit DIB coloured from the
// DAC, StretchDIBits at the largest whole multiple that fits, black around it), keys from the
// window's messages, the window's own keys (F11 and Alt+Enter borderless fullscreen, Pause,
// Ctrl+F5 screenshot), and the close button or Alt+F4 ending the run through the program. The
// clock, its hold (Pause, a minimized or hidden window), the window's life and the show are the
// desktop hosts' (hosts/desktop).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/desktop/desktop_host.h"

namespace win32 {

class Win32Host : public desktop::DesktopHost {
  public:
    explicit Win32Host(HINSTANCE instance);
    ~Win32Host() override;
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    // The invitation's folder: named in the window's title, where screenshots go.
    void SetFolder(const std::string& path, const std::string& name);
    // Closes the window if one is open.
    void Close() { CloseWindow(); }

  protected:
    bool WindowOpen() const override { return window_ != nullptr; }
    void OpenWindow(const pc::VisiblePicture& picture) override;
    void CloseWindow() override;
    bool Present(pc::Machine& m, uint64_t n) override;
    void HandleEvents(pc::Machine& m) override;
    bool Hidden() const override;
    bool AwaitEvents(int64_t until) override;
    void PauseChanged() override { ShowTitle(); }
    void HiddenChanged(bool hidden) override;
    void ShowBlack() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    bool HandleKey(WPARAM w, LPARAM l);
    void Pump();
    void ToggleFullscreen();
    void ShowTitle();
    void Layout();
    void Draw(HDC dc, int x, int y, int w, int h);
    void Paint();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HDC dc_ = nullptr;                 // the window's own (CS_OWNDC), held while it is open
    pc::Machine* machine_ = nullptr;   // while events are taken: where keys go
    std::vector<uint8_t> shown_;       // the picture shown: palette indices
    uint8_t dac_[pc::kDacBytes] = {};  // and the DAC they are seen through
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } bitmap_ = {};
    RECT picture_ = {};  // where the picture lies in the client area
    int scale_ = 0;      // the whole multiple it is drawn at; 0 when smaller than 640x480
    bool fullscreen_ = false;
    WINDOWPLACEMENT placement_ = {};  // the window's place before fullscreen
    std::string folder_ = ".", folderName_;
};

}  // namespace win32
