// The Windows host's window, drawing, keyboard and ending.
#include "hosts/win32/win32_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/screenshot.h"
#include "hosts/desktop/system.h"
#include "hosts/keyboard/pc_keys.h"
#include "machine/vga.h"
#include "shared/changes/picture_change.h"
#include "shared/dac/dac.h"

namespace win32 {

namespace {

constexpr int kWidth = pc::kVisibleWidth, kHeight = pc::kVisibleHeight;
constexpr wchar_t kClassName[] = L"qv7inv";
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr int kIconResource = 1;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "qv7inv: %s (error %lu)\n", what, GetLastError());
    std::exit(desktop::kNoDisplayStatus);
}

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(),
                                      int(wide.size()));
    wide.resize(size_t(n > 0 ? n : 0));
    return wide;
}

// The modifiers and locks held now, as keyboard::Modifier bits.
unsigned ModifiersNow() {
    unsigned modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= keyboard::kShift;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= keyboard::kCtrl;
    if (GetKeyState(VK_MENU) < 0) modifiers |= keyboard::kAlt;
    if (GetKeyState(VK_CAPITAL) & 1) modifiers |= keyboard::kCapsLock;
    if (GetKeyState(VK_NUMLOCK) & 1) modifiers |= keyboard::kNumLock;
    return modifiers;
}

}  // namespace

Win32Host::Win32Host(HINSTANCE instance) : instance_(instance), shown_(pc::kVisibleBytes) {
    bitmap_.header.biSize = sizeof bitmap_.header;
    bitmap_.header.biPlanes = 1;
    bitmap_.header.biBitCount = 8;
    bitmap_.header.biCompression = BI_RGB;
    bitmap_.header.biClrUsed = 256;
}

Win32Host::~Win32Host() {
    CloseWindow();
}

void Win32Host::SetFolder(const std::string& path, const std::string& name) {
    folder_ = path;
    folderName_ = name;
}

// The window opens at the largest whole multiple of the picture whose window fits the desktop's
// work area, centred in it.
void Win32Host::OpenWindow(const pc::VisiblePicture&) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(kIconResource));
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);  // fails harmlessly when the class is there

    RECT work = {0, 0, kWidth, kHeight};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame = {0, 0, kWidth, kHeight};
    int scale = 1;
    for (int s = 2;; ++s) {
        RECT r = {0, 0, kWidth * s, kHeight * s};
        AdjustWindowRectEx(&r, kWindowedStyle, FALSE, 0);
        if (r.right - r.left > work.right - work.left || r.bottom - r.top > work.bottom - work.top)
            break;
        scale = s;
    }
    frame = {0, 0, kWidth * scale, kHeight * scale};
    AdjustWindowRectEx(&frame, kWindowedStyle, FALSE, 0);
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const int x = work.left + std::max(0L, (work.right - work.left - w) / 2);
    const int y = work.top + std::max(0L, (work.bottom - work.top - h) / 2);
    window_ = CreateWindowExW(0, kClassName, L"qv7inv", kWindowedStyle, x, y, w, h, nullptr,
                              nullptr, instance_, this);
    if (!window_) Fail("cannot open a window");
    dc_ = GetDC(window_);
    SetStretchBltMode(dc_, COLORONCOLOR);  // nearest pixel; an own DC keeps it, BeginPaint's too
    ShowTitle();
    Layout();
    ShowWindow(window_, SW_SHOWNORMAL);
    if (Showing()) ToggleFullscreen();
    SetForegroundWindow(window_);
    UpdateWindow(window_);
}

void Win32Host::CloseWindow() {
    if (!window_) return;
    const HWND window = window_;
    window_ = nullptr;
    ReleaseDC(window, dc_);
    dc_ = nullptr;
    DestroyWindow(window);
    MSG message;  // what was still coming to it
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    fullscreen_ = false;
}

// The largest whole multiple of the picture that fits the client area, centred; in a client
// area smaller than the picture, the largest 4:3 rectangle.
void Win32Host::Layout() {
    RECT client;
    GetClientRect(window_, &client);
    const int w = client.right, h = client.bottom;
    scale_ = std::min(w / kWidth, h / kHeight);
    int pw = kWidth * scale_, ph = kHeight * scale_;
    if (scale_ == 0) {
        pw = std::min(w, h * kWidth / kHeight);
        ph = pw * kHeight / kWidth;
    }
    picture_ = {(w - pw) / 2, (h - ph) / 2, (w - pw) / 2 + pw, (h - ph) / 2 + ph};
}

// Rows y to y + h of the picture, columns x to x + w, into the window: nearest pixel, the
// source given as a top-down DIB of its own rows so that no origin convention of StretchDIBits
// comes in.
void Win32Host::Draw(HDC dc, int x, int y, int w, int h) {
    bitmap_.header.biWidth = kWidth;
    bitmap_.header.biHeight = -h;
    if (scale_ > 0) {
        StretchDIBits(dc, picture_.left + x * scale_, picture_.top + y * scale_, w * scale_,
                      h * scale_, x, 0, w, h, shown_.data() + size_t(y) * kWidth,
                      reinterpret_cast<BITMAPINFO*>(&bitmap_), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    const int pw = picture_.right - picture_.left, ph = picture_.bottom - picture_.top;
    StretchDIBits(dc, picture_.left, picture_.top + y * ph / kHeight, pw,
                  (y + h) * ph / kHeight - y * ph / kHeight, 0, 0, kWidth, h,
                  shown_.data() + size_t(y) * kWidth, reinterpret_cast<BITMAPINFO*>(&bitmap_),
                  DIB_RGB_COLORS, SRCCOPY);
}

// The whole client area: the picture and black around it.
void Win32Host::Paint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window_, &paint);
    RECT client;
    GetClientRect(window_, &client);
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT around[4] = {{0, 0, client.right, picture_.top},
                            {0, picture_.bottom, client.right, client.bottom},
                            {0, picture_.top, picture_.left, picture_.bottom},
                            {picture_.right, picture_.top, client.right, picture_.bottom}};
    for (const RECT& r : around) {
        if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
    }
    Draw(dc, 0, 0, kWidth, kHeight);
    EndPaint(window_, &paint);
}

// The machine's picture: what changed since the last retrace is drawn, all of it when the
// colours changed. A picture that did not change costs a comparison.
bool Win32Host::Present(pc::Machine& m, uint64_t) {
    const pc::VisiblePicture picture = m.Picture();
    const uint8_t* visible = picture.pixels;
    changes::Box box = {0, 0, kWidth, kHeight};
    if (std::memcmp(dac_, picture.dac, sizeof dac_) != 0) {
        std::memcpy(dac_, picture.dac, sizeof dac_);
        uint8_t rgb[768];
        dac::WidenPalette(dac_, rgb);
        for (int i = 0; i < 256; ++i)
            bitmap_.colours[i] = {rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
    } else {
        box = changes::ChangedBox(shown_.data(), visible);
        if (box.w == 0) return false;
    }
    std::memcpy(shown_.data() + size_t(box.y) * kWidth, visible + size_t(box.y) * kWidth,
                size_t(box.h) * kWidth);
    Draw(dc_, scale_ > 0 ? box.x : 0, box.y, scale_ > 0 ? box.w : kWidth, box.h);
    return true;
}

// Black between the runs of a show: the picture's indices and colours all 0.
void Win32Host::ShowBlack() {
    if (!window_) return;
    std::fill(shown_.begin(), shown_.end(), 0);
    std::memset(dac_, 0, sizeof dac_);
    std::memset(bitmap_.colours, 0, sizeof bitmap_.colours);
    Draw(dc_, 0, 0, kWidth, kHeight);
}

void Win32Host::Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// The messages waiting.
void Win32Host::HandleEvents(pc::Machine& m) {
    machine_ = &m;
    Pump();
    machine_ = nullptr;
}

// Minimized, or hidden: nobody sees the window, and nothing is drawn into it.
bool Win32Host::Hidden() const {
    return window_ && (IsIconic(window_) || !IsWindowVisible(window_));
}

// The console's Ctrl-C posts the thread a message, which ends this wait too.
bool Win32Host::AwaitEvents(int64_t until) {
    if (until == desktop::kNoDeadline)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    else
        desktop::SleepUntilNsOrMessage(until);
    return true;
}

// Shown again: all of the window is painted anew.
void Win32Host::HiddenChanged(bool hidden) {
    if (!hidden) InvalidateRect(window_, nullptr, FALSE);
}

LRESULT CALLBACK Win32Host::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!host || host->window_ != window) return DefWindowProcW(window, message, w, l);
    return host->Handle(message, w, l);
}

LRESULT Win32Host::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CLOSE:  // the close button, Alt+F4, the taskbar
            EndFromOutside();
            return 0;
        case WM_SIZE:
            Layout();
            InvalidateRect(window_, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // Paint covers all of it
        case WM_PAINT:
            Paint();
            return 0;
        case WM_SETCURSOR:  // the pointer hides in fullscreen and in a show
            if ((fullscreen_ || Showing()) && LOWORD(l) == HTCLIENT) {
                SetCursor(nullptr);
                return TRUE;
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (HandleKey(w, l)) return 0;
            break;
        case WM_SYSCHAR:
        case WM_SYSKEYUP:
            return 0;  // no window menu from Alt or F10, no beep for Alt+letter
        case WM_SYSCOMMAND:
            if ((w & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

// The window's own keys never reach the program; Alt+F4 is left to Windows, which closes the
// window. Every other key goes to the BIOS buffer, repeats included, and a full buffer drops it;
// while paused, nothing does. True when the key was taken.
bool Win32Host::HandleKey(WPARAM w, LPARAM l) {
    const unsigned modifiers = ModifiersNow();
    if (w == VK_F4 && (modifiers & keyboard::kAlt)) return false;
    const bool repeat = (l >> 30) & 1;
    const unsigned usage = w == VK_PAUSE
                               ? desktop::kPauseUsage
                               : keyboard::UsageOfScanCode((l >> 16) & 0xFF, (l >> 24) & 1);
    const desktop::HostKey hostKey = desktop::HostKeyOf(usage, modifiers, Showing());
    if (hostKey == desktop::HostKey::kEndShow) {
        EndFromOutside();
        return true;
    }
    if (hostKey != desktop::HostKey::kNone) {
        if (repeat) return true;
        if (hostKey == desktop::HostKey::kPause) {
            SetPaused(!Paused());
        } else if (hostKey == desktop::HostKey::kScreenshot) {
            desktop::WriteScreenshot(folder_, {kWidth, kHeight, shown_.data(), dac_, 0});
        } else {
            ToggleFullscreen();
        }
        return true;
    }
    if (Paused() || !machine_) return true;
    if (const std::optional<pc::Keystroke> k = keyboard::KeystrokeOfUsage(usage, modifiers))
        machine_->TypeKey(*k);
    return true;
}

// Borderless fullscreen on the window's monitor, and back to where the window was.
void Win32Host::ToggleFullscreen() {
    if (!fullscreen_) {
        placement_.length = sizeof placement_;
        GetWindowPlacement(window_, &placement_);
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& r = monitor.rcMonitor;
        SetWindowLongPtrW(window_, GWL_STYLE, WS_POPUP | WS_MINIMIZEBOX | WS_VISIBLE);
        SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
        fullscreen_ = true;
    } else {
        SetWindowLongPtrW(window_, GWL_STYLE, kWindowedStyle | WS_VISIBLE);
        SetWindowPlacement(window_, &placement_);
        SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
        fullscreen_ = false;
    }
}

// "qv7inv - FOLDER", and while paused, how to go on.
void Win32Host::ShowTitle() {
    std::string title = "qv7inv";
    if (!folderName_.empty()) title += " - " + folderName_;
    if (Paused()) title += " (paused: Pause goes on)";
    SetWindowTextW(window_, Wide(title).c_str());
}

}  // namespace win32
