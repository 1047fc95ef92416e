// The PC keyboard as hosts see it: a physical key, named by its USB HID usage (which SDL's
// scancodes are) or by the browser's KeyboardEvent.code, turned into the set-1 scan code and the
// character code that the BIOS would put in its buffer (US layout).
#pragma once

#include <cstdint>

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

// The keystroke of the key with USB HID usage `usage` (keyboard page); false for keys the PC
// keyboard does not have or that a BIOS passes over (modifiers alone).
bool KeystrokeOfUsage(unsigned usage, unsigned modifiers, pc::Keystroke& key);

// The same for the key a browser names `code` ("KeyA", "ArrowUp", "Numpad7", ...).
bool KeystrokeOfCode(const char* code, unsigned modifiers, pc::Keystroke& key);

}  // namespace keyboard
