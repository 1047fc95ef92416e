// The PC keyboard as hosts see it: a physical key, named by its USB HID usage (which SDL's
// scancodes are), by the browser's KeyboardEvent.code or by its name in a key script, turned into
// the set-1 scan code and the character code that the BIOS would put in its buffer (US layout).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/keyboard.h"

namespace keyboard {

// Modifier keys and locks held when a key is pressed.
enum Modifier : unsigned {
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
    kCapsLock = 8,
    kNumLock = 16,
};

// The keystroke of the key with USB HID usage `usage` (keyboard page); none for keys the PC
// keyboard does not have or that a BIOS passes over (modifiers alone).
std::optional<pc::Keystroke> KeystrokeOfUsage(unsigned usage, unsigned modifiers);

// The same for the key a browser names `code` ("KeyA", "ArrowUp", "Numpad7", ...).
std::optional<pc::Keystroke> KeystrokeOfCode(const char* code, unsigned modifiers);

// The keystroke a key script names: Esc, Up, Down, Left, Right, PgUp, PgDn, Home, End, Enter,
// Space, Backspace, Tab, F1-F12, a letter (upper case: with Shift) or digit of the main keys,
// or a scan code in hex ("0x48") with no character. None when the name is unknown.
std::optional<pc::Keystroke> KeyByName(const std::string& name);

// The USB HID usage of the key whose set-1 make code is `scan`, after an E0h prefix when
// `extended` (the cursor block, keypad Enter and /), as Windows reports keys; 0 for a key the
// table does not have.
unsigned UsageOfScanCode(unsigned scan, bool extended);

}  // namespace keyboard
