// SDL's modifiers to the keyboard library's.
#include "hosts/window/keys.h"

#include "hosts/keyboard/pc_keys.h"

namespace window {

// Scancodes pass on as HID usages without a table, so four samples are checked at compile time;
// only the modifier mask needs translating.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_KP_PERIOD == 99 &&
                  SDL_SCANCODE_PAUSE == 72,
              "SDL scancodes are USB HID usages");

unsigned ModifiersOf(uint16_t mod) {
    unsigned modifiers = 0;
    // SDL's shift, ctrl and alt masks each cover left and right, so KMOD_RSHIFT alone gives
    // kShift; other bits are dropped.
    if (mod & KMOD_SHIFT) modifiers |= keyboard::kShift;
    if (mod & KMOD_CTRL) modifiers |= keyboard::kCtrl;
    if (mod & KMOD_ALT) modifiers |= keyboard::kAlt;
    if (mod & KMOD_CAPS) modifiers |= keyboard::kCapsLock;
    if (mod & KMOD_NUM) modifiers |= keyboard::kNumLock;
    return modifiers;
}

}  // namespace window
