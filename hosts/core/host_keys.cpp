// The window's own keys and its title.
#include "hosts/core/host_keys.h"

#include "hosts/keyboard/pc_keys.h"

namespace core {

// The tests run from top to bottom and the first match wins. Modifiers are tested bit by bit, so
// further ones do no harm: Ctrl+Alt+Enter is fullscreen too. Ctrl+Q outside a show falls through
// to kNone.
HostKey HostKeyOf(unsigned usage, unsigned modifiers, bool showing) {
    constexpr unsigned kQ = 20, kF5 = 62, kF11 = 68, kEnter = 40, kKeypadEnter = 88;
    if (usage == kF11 ||
        ((usage == kEnter || usage == kKeypadEnter) && (modifiers & keyboard::kAlt)))
        return HostKey::kFullscreen;
    if (usage == kPauseUsage) return HostKey::kPause;
    if (usage == kF5 && (modifiers & keyboard::kCtrl)) return HostKey::kScreenshot;
    if (showing && usage == kQ && (modifiers & keyboard::kCtrl)) return HostKey::kEndShow;
    return HostKey::kNone;
}

std::string WindowTitle(const std::string& folder, bool paused, const std::string& party) {
    // A party title displaces the folder as well: with both given, only the party title shows.
    std::string title = party.empty() ? "qv7inv" : party;
    if (party.empty() && !folder.empty()) title += " - " + folder;
    if (paused) title += " (paused: Pause goes on)";
    return title;
}

}  // namespace core
