// The Windows host's window, drawing, keyboard and ending.
#include "hosts/win32/win32_screen.h"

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

namespace win32 {

namespace {

constexpr int kWidth = pc::kVisibleWidth, kHeight = pc::kVisibleHeight;
constexpr wchar_t kClassName[] = L"qv7inv";
constexpr DWORD kWindowedStyle = WS_OVERLAPPEDWINDOW;
constexpr int kIconResource = 1;

// The window cannot be had: one line on stderr, and the run ends with the host's status.
[[noreturn]] void Fail(core::HostCore& core, const char* what) {
    std::fprintf(stderr, "qv7inv: %s (error %lu)\n", what, GetLastError());
    core.EndRun(desktop::kNoDisplayStatus);
}

// A title in UTF-8 (the party's), else in the ANSI code page (a folder's name).
std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()),
                                wide.data(), int(wide.size()));
    if (n <= 0 && !text.empty())
        n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(),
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

Win32Screen::Win32Screen(HINSTANCE instance) : instance_(instance) {
    bitmap_.header.biSize = sizeof bitmap_.header;
    bitmap_.header.biPlanes = 1;
    bitmap_.header.biBitCount = 8;
    bitmap_.header.biCompression = BI_RGB;
    bitmap_.header.biClrUsed = 256;
}

Win32Screen::~Win32Screen() {
    CloseWindow();
}

// The window opens at the largest whole multiple of the picture whose window fits the desktop's
// work area, centred in it.
void Win32Screen::Open(const pc::VisiblePicture&) {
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
    if (!window_) Fail(*core_, "cannot open a window");
    dc_ = GetDC(window_);
    SetStretchBltMode(dc_, COLORONCOLOR);  // nearest pixel; an own DC keeps it, BeginPaint's too
    ShowTitle();
    Layout();
    ShowWindow(window_, SW_SHOWNORMAL);
    if (Showing()) ToggleFullscreen();
    SetForegroundWindow(window_);
    UpdateWindow(window_);
}

void Win32Screen::CloseWindow() {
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
void Win32Screen::Layout() {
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
void Win32Screen::Draw(HDC dc, int x, int y, int w, int h) {
    const uint8_t* shown = core_->Shown().Picture().pixels;
    bitmap_.header.biWidth = kWidth;
    bitmap_.header.biHeight = -h;
    if (scale_ > 0) {
        StretchDIBits(dc, picture_.left + x * scale_, picture_.top + y * scale_, w * scale_,
                      h * scale_, x, 0, w, h, shown + size_t(y) * kWidth,
                      reinterpret_cast<BITMAPINFO*>(&bitmap_), DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    const int pw = picture_.right - picture_.left, ph = picture_.bottom - picture_.top;
    StretchDIBits(dc, picture_.left, picture_.top + y * ph / kHeight, pw,
                  (y + h) * ph / kHeight - y * ph / kHeight, 0, 0, kWidth, h,
                  shown + size_t(y) * kWidth, reinterpret_cast<BITMAPINFO*>(&bitmap_),
                  DIB_RGB_COLORS, SRCCOPY);
}

// The whole client area: the picture and black around it.
void Win32Screen::Paint() {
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

// What changed since the last retrace is drawn, all of it when the colours changed. A picture
// that did not change costs nothing here.
bool Win32Screen::Show(const core::ShownPicture& shown, const core::Change& change, uint64_t) {
    if (!change.Any()) return false;
    if (change.colours) {
        const uint8_t* rgb = shown.Rgb();
        for (int i = 0; i < 256; ++i)
            bitmap_.colours[i] = {rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 0};
        Draw(dc_, 0, 0, kWidth, kHeight);
        return true;
    }
    const changes::Box& box = change.box;
    Draw(dc_, scale_ > 0 ? box.x : 0, box.y, scale_ > 0 ? box.w : kWidth, box.h);
    return true;
}

void Win32Screen::Screenshot(const pc::VisiblePicture& picture) {
    desktop::WriteScreenshot(folder_, picture);
}

bool Win32Screen::Lost() {
    return desktop::Interrupted();
}

// The messages waiting.
void Win32Screen::TakeEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Minimized, or hidden: nobody sees the window, and nothing is drawn into it.
bool Win32Screen::Hidden() const {
    return window_ && (IsIconic(window_) || !IsWindowVisible(window_));
}

// The console's Ctrl-C posts the thread a message, which ends this wait too.
bool Win32Screen::AwaitNews(int64_t until) {
    if (until == core::kNoDeadline)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    else
        desktop::SleepUntilNsOrMessage(until);
    return true;
}

// Shown again: all of the window is painted anew.
void Win32Screen::HiddenChanged(bool hidden) {
    if (!hidden) InvalidateRect(window_, nullptr, FALSE);
}

LRESULT CALLBACK Win32Screen::WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* host = reinterpret_cast<Win32Screen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!host || host->window_ != window) return DefWindowProcW(window, message, w, l);
    return host->Handle(message, w, l);
}

LRESULT Win32Screen::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CLOSE:  // the close button, Alt+F4, the taskbar
            core_->EndFromOutside();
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

// The keys go to the core, which keeps the window's own; Alt+F4 is left to Windows, which closes
// the window. True when the key was taken.
bool Win32Screen::HandleKey(WPARAM w, LPARAM l) {
    const unsigned modifiers = ModifiersNow();
    if (w == VK_F4 && (modifiers & keyboard::kAlt)) return false;
    const bool repeat = (l >> 30) & 1;
    const unsigned usage = w == VK_PAUSE
                               ? core::kPauseUsage
                               : keyboard::UsageOfScanCode((l >> 16) & 0xFF, (l >> 24) & 1);
    core_->KeyDown(usage, modifiers, repeat);
    return true;
}

// Borderless fullscreen on the window's monitor, and back to where the window was.
void Win32Screen::ToggleFullscreen() {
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

void Win32Screen::ShowTitle() {
    SetWindowTextW(window_, Wide(core_->Title()).c_str());
}

}  // namespace win32
