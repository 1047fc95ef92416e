// The Windows host's screen: the host core's picture in a native window (an 8-bit DIB coloured
// from the DAC, StretchDIBits at the largest whole multiple that fits, black around it), keys
// from the window's messages, and the close button or Alt+F4 ending the run through the program.
// The clock, its hold (Pause, a minimized or hidden window), the window's own keys and title and
// the show are the host core's.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "hosts/desktop/window_run.h"

namespace win32 {

class Win32Screen : public desktop::DesktopScreen {
  public:
    explicit Win32Screen(HINSTANCE instance);
    ~Win32Screen() override;
    Win32Screen(const Win32Screen&) = delete;
    Win32Screen& operator=(const Win32Screen&) = delete;

    bool IsOpen() const override { return window_ != nullptr; }
    void Open(const pc::VisiblePicture& picture) override;
    void Close(const core::ShownPicture&, uint64_t) override { CloseWindow(); }
    bool Show(const core::ShownPicture& shown, const core::Change& change, uint64_t n) override;
    void PauseChanged(bool) override { ShowTitle(); }
    void ToggleFullscreen() override;
    void Screenshot(const pc::VisiblePicture& picture) override;
    void TakeEvents() override;
    bool Hidden() const override;
    void HiddenChanged(bool hidden) override;
    bool AwaitNews(int64_t until) override;
    bool Lost() override;
    void CloseWindow();

  private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    bool HandleKey(WPARAM w, LPARAM l);
    void Layout();
    void Draw(HDC dc, int x, int y, int w, int h);
    void Paint();
    void ShowTitle();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HDC dc_ = nullptr;  // the window's own (CS_OWNDC), held while it is open
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } bitmap_ = {};
    RECT picture_ = {};  // where the picture lies in the client area
    int scale_ = 0;      // the whole multiple it is drawn at; 0 when smaller than 640x480
    bool fullscreen_ = false;
    WINDOWPLACEMENT placement_ = {};  // the window's place before fullscreen
};

}  // namespace win32
