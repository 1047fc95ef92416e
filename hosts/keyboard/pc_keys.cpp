// Physical keys to set-1 scan codes and BIOS character codes, and their names in key scripts.
#include "hosts/keyboard/pc_keys.h"

#include <cstdlib>
#include <cstring>

namespace keyboard {

namespace {

// Finds a physical key by a linear search of one table, by usage, browser code or script name, and
// turns it into a scan code and a character code. The three lookups end in KeystrokeOf, which
// applies the modifiers; a script's hex scan code bypasses both the table and the modifiers. The
// reverse lookup, from scan code to usage, also needs Extended, because several rows share a scan
// code. Nothing is kept between calls.
struct PcKey {
    uint8_t usage;     // USB HID usage, keyboard page
    const char* code;  // KeyboardEvent.code
    const char* name;  // the key script's name for it, or none
    uint8_t scan;
    char plain, shifted;  // character codes without and with Shift (0: none)
};

// Letter rows must hold their plain character in lower case, since KeystrokeOf recognises letters
// by it. Rows that share a scan code must differ in Extended, or UsageOfScanCode would find only
// the first: 47h is Home (74) with the prefix and Numpad7 (95) without.
constexpr PcKey kKeys[] = {
    {41, "Escape", "Esc", 0x01, 0x1B, 0x1B},
    {30, "Digit1", "1", 0x02, '1', '!'},
    {31, "Digit2", "2", 0x03, '2', '@'},
    {32, "Digit3", "3", 0x04, '3', '#'},
    {33, "Digit4", "4", 0x05, '4', '$'},
    {34, "Digit5", "5", 0x06, '5', '%'},
    {35, "Digit6", "6", 0x07, '6', '^'},
    {36, "Digit7", "7", 0x08, '7', '&'},
    {37, "Digit8", "8", 0x09, '8', '*'},
    {38, "Digit9", "9", 0x0A, '9', '('},
    {39, "Digit0", "0", 0x0B, '0', ')'},
    {45, "Minus", nullptr, 0x0C, '-', '_'},
    {46, "Equal", nullptr, 0x0D, '=', '+'},
    {42, "Backspace", "Backspace", 0x0E, 0x08, 0x08},
    {43, "Tab", "Tab", 0x0F, 0x09, 0},
    {20, "KeyQ", "q", 0x10, 'q', 'Q'},
    {26, "KeyW", "w", 0x11, 'w', 'W'},
    {8, "KeyE", "e", 0x12, 'e', 'E'},
    {21, "KeyR", "r", 0x13, 'r', 'R'},
    {23, "KeyT", "t", 0x14, 't', 'T'},
    {28, "KeyY", "y", 0x15, 'y', 'Y'},
    {24, "KeyU", "u", 0x16, 'u', 'U'},
    {12, "KeyI", "i", 0x17, 'i', 'I'},
    {18, "KeyO", "o", 0x18, 'o', 'O'},
    {19, "KeyP", "p", 0x19, 'p', 'P'},
    {47, "BracketLeft", nullptr, 0x1A, '[', '{'},
    {48, "BracketRight", nullptr, 0x1B, ']', '}'},
    {40, "Enter", "Enter", 0x1C, 0x0D, 0x0D},
    {4, "KeyA", "a", 0x1E, 'a', 'A'},
    {22, "KeyS", "s", 0x1F, 's', 'S'},
    {7, "KeyD", "d", 0x20, 'd', 'D'},
    {9, "KeyF", "f", 0x21, 'f', 'F'},
    {10, "KeyG", "g", 0x22, 'g', 'G'},
    {11, "KeyH", "h", 0x23, 'h', 'H'},
    {13, "KeyJ", "j", 0x24, 'j', 'J'},
    {14, "KeyK", "k", 0x25, 'k', 'K'},
    {15, "KeyL", "l", 0x26, 'l', 'L'},
    {51, "Semicolon", nullptr, 0x27, ';', ':'},
    {52, "Quote", nullptr, 0x28, '\'', '"'},
    {53, "Backquote", nullptr, 0x29, '`', '~'},
    {49, "Backslash", nullptr, 0x2B, '\\', '|'},
    {29, "KeyZ", "z", 0x2C, 'z', 'Z'},
    {27, "KeyX", "x", 0x2D, 'x', 'X'},
    {6, "KeyC", "c", 0x2E, 'c', 'C'},
    {25, "KeyV", "v", 0x2F, 'v', 'V'},
    {5, "KeyB", "b", 0x30, 'b', 'B'},
    {17, "KeyN", "n", 0x31, 'n', 'N'},
    {16, "KeyM", "m", 0x32, 'm', 'M'},
    {54, "Comma", nullptr, 0x33, ',', '<'},
    {55, "Period", nullptr, 0x34, '.', '>'},
    {56, "Slash", nullptr, 0x35, '/', '?'},
    {85, "NumpadMultiply", nullptr, 0x37, '*', '*'},
    {44, "Space", "Space", 0x39, ' ', ' '},
    {58, "F1", "F1", 0x3B, 0, 0},
    {59, "F2", "F2", 0x3C, 0, 0},
    {60, "F3", "F3", 0x3D, 0, 0},
    {61, "F4", "F4", 0x3E, 0, 0},
    {62, "F5", "F5", 0x3F, 0, 0},
    {63, "F6", "F6", 0x40, 0, 0},
    {64, "F7", "F7", 0x41, 0, 0},
    {65, "F8", "F8", 0x42, 0, 0},
    {66, "F9", "F9", 0x43, 0, 0},
    {67, "F10", "F10", 0x44, 0, 0},
    {68, "F11", "F11", 0x57, 0, 0},
    {69, "F12", "F12", 0x58, 0, 0},
    {74, "Home", "Home", 0x47, 0, 0},
    {82, "ArrowUp", "Up", 0x48, 0, 0},
    {75, "PageUp", "PgUp", 0x49, 0, 0},
    {86, "NumpadSubtract", nullptr, 0x4A, '-', '-'},
    {80, "ArrowLeft", "Left", 0x4B, 0, 0},
    {79, "ArrowRight", "Right", 0x4D, 0, 0},
    {87, "NumpadAdd", nullptr, 0x4E, '+', '+'},
    {77, "End", "End", 0x4F, 0, 0},
    {81, "ArrowDown", "Down", 0x50, 0, 0},
    {78, "PageDown", "PgDn", 0x51, 0, 0},
    {73, "Insert", nullptr, 0x52, 0, 0},
    {76, "Delete", nullptr, 0x53, 0, 0},
    {88, "NumpadEnter", nullptr, 0x1C, 0x0D, 0x0D},
    {84, "NumpadDivide", nullptr, 0x35, '/', '/'},
    // The keypad's digits: the cursor keys' scan codes, digits while Num Lock is on.
    {95, "Numpad7", nullptr, 0x47, '7', '7'},
    {96, "Numpad8", nullptr, 0x48, '8', '8'},
    {97, "Numpad9", nullptr, 0x49, '9', '9'},
    {92, "Numpad4", nullptr, 0x4B, '4', '4'},
    {93, "Numpad5", nullptr, 0x4C, '5', '5'},
    {94, "Numpad6", nullptr, 0x4D, '6', '6'},
    {89, "Numpad1", nullptr, 0x4F, '1', '1'},
    {90, "Numpad2", nullptr, 0x50, '2', '2'},
    {91, "Numpad3", nullptr, 0x51, '3', '3'},
    {98, "Numpad0", nullptr, 0x52, '0', '0'},
    {99, "NumpadDecimal", nullptr, 0x53, '.', '.'},
};

// The keystroke of key `k` with `modifiers` held.
pc::Keystroke KeystrokeOf(const PcKey& k, unsigned modifiers) {
    const bool shift = modifiers & kShift;
    char c = shift ? k.shifted : k.plain;
    // Caps Lock reverses Shift for letters alone: with both held, q stays lower case, while 1
    // still becomes an exclamation mark.
    if (k.plain >= 'a' && k.plain <= 'z') {
        const bool upper = shift != ((modifiers & kCapsLock) != 0);
        c = upper ? k.shifted : k.plain;
        // Ctrl overrides the case just chosen, so q gives 17 (11h) with or without Shift. Keys
        // other than letters keep their plain or shifted character under Ctrl.
        if (modifiers & kCtrl) c = char(k.plain - 'a' + 1);  // Ctrl-A is 01h
    }
    const bool keypadDigit = k.usage >= 89 && k.usage <= 99;
    // The scan code stays, so Numpad8 without Num Lock gives the same keystroke as ArrowUp: 48h
    // with character 0.
    if (keypadDigit && !(modifiers & kNumLock)) c = 0;
    // This comes last so that it also clears a character set by Ctrl or Num Lock.
    if (modifiers & kAlt) c = 0;  // Alt combinations carry the scan code alone
    return {k.scan, uint8_t(c)};
}

// Whether the key's make code comes after E0h: the cursor keys and their block (usages 73-82,
// Insert to Up), keypad / and keypad Enter, which share their codes with keypad keys.
bool Extended(const PcKey& k) {
    return (k.usage >= 73 && k.usage <= 82) || k.usage == 84 || k.usage == 88;
}

}  // namespace

std::optional<pc::Keystroke> KeystrokeOfUsage(unsigned usage, unsigned modifiers) {
    for (const PcKey& k : kKeys) {
        // The table's byte is widened for the comparison, so a usage above 255 matches no row
        // instead of wrapping round to one.
        if (k.usage == usage) return KeystrokeOf(k, modifiers);
    }
    return std::nullopt;
}

std::optional<pc::Keystroke> KeystrokeOfCode(const char* code, unsigned modifiers) {
    for (const PcKey& k : kKeys) {
        // Each row has a code, so only the caller's pointer must not be null.
        if (std::strcmp(k.code, code) == 0) return KeystrokeOf(k, modifiers);
    }
    return std::nullopt;
}

// Names match exactly, case included, except for a single capital letter: Q is looked up as q and
// typed with Shift, giving 10h and 'Q', while ESC finds nothing.
std::optional<pc::Keystroke> KeyByName(const std::string& name) {
    // A letter in upper case is the letter's key with Shift held.
    const bool upper = name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z';
    // For an empty name, name[0] is the terminating zero, which std::string lets be read; the
    // result is used only when upper is true.
    const char lower[2] = {char(name[0] - 'A' + 'a'), 0};
    const char* key = upper ? lower : name.c_str();
    for (const PcKey& k : kKeys) {
        // Rows without a script name hold null, which strcmp must not be given. A script can still
        // reach them by scan code, such as 0x0C for Minus, but without the character.
        if (k.name && std::strcmp(key, k.name) == 0)
            return KeystrokeOf(k, upper ? unsigned(kShift) : 0u);
    }
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        const unsigned long scan = std::strtoul(name.c_str() + 2, &end, 16);
        // Digits must run to the end of the name, so 0x4G is refused, and 0x100 (256) does not fit
        // the one-byte scan code.
        if (*end == 0 && scan <= 0xFF) return pc::Keystroke{uint8_t(scan), 0};
    }
    return std::nullopt;
}

unsigned UsageOfScanCode(unsigned scan, bool extended) {
    for (const PcKey& k : kKeys) {
        if (k.scan == scan && Extended(k) == extended) return k.usage;
    }
    // No row has usage 0, so it cannot be mistaken for a key.
    return 0;
}

}  // namespace keyboard
