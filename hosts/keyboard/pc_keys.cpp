// Physical keys to set-1 scan codes and BIOS character codes.
#include "hosts/keyboard/pc_keys.h"

#include <cstring>

namespace keyboard {

namespace {

struct PcKey {
    uint8_t usage;     // USB HID usage, keyboard page
    const char* code;  // KeyboardEvent.code
    uint8_t scan;
    char plain, shifted;  // character codes without and with Shift (0: none)
};

constexpr PcKey kKeys[] = {
    {41, "Escape", 0x01, 0x1B, 0x1B},
    {30, "Digit1", 0x02, '1', '!'},
    {31, "Digit2", 0x03, '2', '@'},
    {32, "Digit3", 0x04, '3', '#'},
    {33, "Digit4", 0x05, '4', '$'},
    {34, "Digit5", 0x06, '5', '%'},
    {35, "Digit6", 0x07, '6', '^'},
    {36, "Digit7", 0x08, '7', '&'},
    {37, "Digit8", 0x09, '8', '*'},
    {38, "Digit9", 0x0A, '9', '('},
    {39, "Digit0", 0x0B, '0', ')'},
    {45, "Minus", 0x0C, '-', '_'},
    {46, "Equal", 0x0D, '=', '+'},
    {42, "Backspace", 0x0E, 0x08, 0x08},
    {43, "Tab", 0x0F, 0x09, 0},
    {20, "KeyQ", 0x10, 'q', 'Q'},
    {26, "KeyW", 0x11, 'w', 'W'},
    {8, "KeyE", 0x12, 'e', 'E'},
    {21, "KeyR", 0x13, 'r', 'R'},
    {23, "KeyT", 0x14, 't', 'T'},
    {28, "KeyY", 0x15, 'y', 'Y'},
    {24, "KeyU", 0x16, 'u', 'U'},
    {12, "KeyI", 0x17, 'i', 'I'},
    {18, "KeyO", 0x18, 'o', 'O'},
    {19, "KeyP", 0x19, 'p', 'P'},
    {47, "BracketLeft", 0x1A, '[', '{'},
    {48, "BracketRight", 0x1B, ']', '}'},
    {40, "Enter", 0x1C, 0x0D, 0x0D},
    {4, "KeyA", 0x1E, 'a', 'A'},
    {22, "KeyS", 0x1F, 's', 'S'},
    {7, "KeyD", 0x20, 'd', 'D'},
    {9, "KeyF", 0x21, 'f', 'F'},
    {10, "KeyG", 0x22, 'g', 'G'},
    {11, "KeyH", 0x23, 'h', 'H'},
    {13, "KeyJ", 0x24, 'j', 'J'},
    {14, "KeyK", 0x25, 'k', 'K'},
    {15, "KeyL", 0x26, 'l', 'L'},
    {51, "Semicolon", 0x27, ';', ':'},
    {52, "Quote", 0x28, '\'', '"'},
    {53, "Backquote", 0x29, '`', '~'},
    {49, "Backslash", 0x2B, '\\', '|'},
    {29, "KeyZ", 0x2C, 'z', 'Z'},
    {27, "KeyX", 0x2D, 'x', 'X'},
    {6, "KeyC", 0x2E, 'c', 'C'},
    {25, "KeyV", 0x2F, 'v', 'V'},
    {5, "KeyB", 0x30, 'b', 'B'},
    {17, "KeyN", 0x31, 'n', 'N'},
    {16, "KeyM", 0x32, 'm', 'M'},
    {54, "Comma", 0x33, ',', '<'},
    {55, "Period", 0x34, '.', '>'},
    {56, "Slash", 0x35, '/', '?'},
    {85, "NumpadMultiply", 0x37, '*', '*'},
    {44, "Space", 0x39, ' ', ' '},
    {58, "F1", 0x3B, 0, 0},
    {59, "F2", 0x3C, 0, 0},
    {60, "F3", 0x3D, 0, 0},
    {61, "F4", 0x3E, 0, 0},
    {62, "F5", 0x3F, 0, 0},
    {63, "F6", 0x40, 0, 0},
    {64, "F7", 0x41, 0, 0},
    {65, "F8", 0x42, 0, 0},
    {66, "F9", 0x43, 0, 0},
    {67, "F10", 0x44, 0, 0},
    {68, "F11", 0x57, 0, 0},
    {69, "F12", 0x58, 0, 0},
    {74, "Home", 0x47, 0, 0},
    {82, "ArrowUp", 0x48, 0, 0},
    {75, "PageUp", 0x49, 0, 0},
    {86, "NumpadSubtract", 0x4A, '-', '-'},
    {80, "ArrowLeft", 0x4B, 0, 0},
    {79, "ArrowRight", 0x4D, 0, 0},
    {87, "NumpadAdd", 0x4E, '+', '+'},
    {77, "End", 0x4F, 0, 0},
    {81, "ArrowDown", 0x50, 0, 0},
    {78, "PageDown", 0x51, 0, 0},
    {73, "Insert", 0x52, 0, 0},
    {76, "Delete", 0x53, 0, 0},
    {88, "NumpadEnter", 0x1C, 0x0D, 0x0D},
    {84, "NumpadDivide", 0x35, '/', '/'},
    // The keypad's digits: the cursor keys' scan codes, digits while Num Lock is on.
    {95, "Numpad7", 0x47, '7', '7'},
    {96, "Numpad8", 0x48, '8', '8'},
    {97, "Numpad9", 0x49, '9', '9'},
    {92, "Numpad4", 0x4B, '4', '4'},
    {93, "Numpad5", 0x4C, '5', '5'},
    {94, "Numpad6", 0x4D, '6', '6'},
    {89, "Numpad1", 0x4F, '1', '1'},
    {90, "Numpad2", 0x50, '2', '2'},
    {91, "Numpad3", 0x51, '3', '3'},
    {98, "Numpad0", 0x52, '0', '0'},
    {99, "NumpadDecimal", 0x53, '.', '.'},
};

// The keystroke of key `k` with `modifiers` held.
pc::Keystroke KeystrokeOf(const PcKey& k, unsigned modifiers) {
    const bool shift = modifiers & kShift;
    char c = shift ? k.shifted : k.plain;
    if (k.plain >= 'a' && k.plain <= 'z') {
        const bool upper = shift != ((modifiers & kCapsLock) != 0);
        c = upper ? k.shifted : k.plain;
        if (modifiers & kCtrl) c = char(k.plain - 'a' + 1);  // Ctrl-A is 01h
    }
    const bool keypadDigit = k.usage >= 89 && k.usage <= 99;
    if (keypadDigit && !(modifiers & kNumLock)) c = 0;
    if (modifiers & kAlt) c = 0;  // Alt combinations carry the scan code alone
    return {k.scan, uint8_t(c)};
}

}  // namespace

bool KeystrokeOfUsage(unsigned usage, unsigned modifiers, pc::Keystroke& key) {
    for (const PcKey& k : kKeys) {
        if (k.usage != usage) continue;
        key = KeystrokeOf(k, modifiers);
        return true;
    }
    return false;
}

bool KeystrokeOfCode(const char* code, unsigned modifiers, pc::Keystroke& key) {
    for (const PcKey& k : kKeys) {
        if (std::strcmp(k.code, code) != 0) continue;
        key = KeystrokeOf(k, modifiers);
        return true;
    }
    return false;
}

}  // namespace keyboard
