// The window's own keys, which never reach the program, and the window's title.
#pragma once

#include <string>

namespace core {

enum class HostKey { kNone, kFullscreen, kPause, kScreenshot, kEndShow };

// What the physical key of USB HID usage `usage`, pressed with `modifiers` (keyboard::Modifier),
// does for the window: F11 and Alt+Enter fullscreen, Pause, Ctrl+F5 a screenshot, and in a show
// (`showing`) Ctrl+Q ends it.
HostKey HostKeyOf(unsigned usage, unsigned modifiers, bool showing);

constexpr unsigned kPauseUsage = 72;  // the Pause key, which a PC's BIOS passes over

// "qv7inv - FOLDER" (just "qv7inv" for an empty `folder`), and while paused, how to go on.
std::string WindowTitle(const std::string& folder, bool paused, const std::string& party = "");

}  // namespace core
