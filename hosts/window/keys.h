// The PC keyboard as the window sees it: SDL scancodes (physical keys) turned into the set-1
// scan code and the character code that the BIOS would put in its buffer.
#pragma once

#include <SDL.h>

#include <optional>

#include "machine/keyboard.h"

namespace window {

// The keystroke for a key pressed with modifiers `mod` (US layout); none for keys the PC
// keyboard does not have or that a BIOS passes over (modifiers alone).
std::optional<pc::Keystroke> KeystrokeOf(SDL_Scancode code, uint16_t mod);

}  // namespace window
