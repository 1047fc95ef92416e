// The PC keyboard as the window sees it: SDL's scancodes are the keys' USB HID usages, which the
// keyboard library (hosts/keyboard) and the window's own keys take as they are; SDL's modifier
// state becomes theirs.
#pragma once

#include <SDL.h>

namespace window {

// SDL's modifier state `mod` as keyboard::Modifier bits.
unsigned ModifiersOf(uint16_t mod);

}  // namespace window
