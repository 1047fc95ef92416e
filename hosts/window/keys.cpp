// SDL scancodes to BIOS keystrokes: SDL's scancodes are the keys' USB HID usages, which the
// keyboard library maps; SDL's modifier state becomes its modifiers.
#include "hosts/window/keys.h"

#include "hosts/keyboard/pc_keys.h"

namespace window {

static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_KP_PERIOD == 99,
              "SDL scancodes are USB HID usages");

std::optional<pc::Keystroke> KeystrokeOf(SDL_Scancode code, uint16_t mod) {
    unsigned modifiers = 0;
    if (mod & KMOD_SHIFT) modifiers |= keyboard::kShift;
    if (mod & KMOD_CTRL) modifiers |= keyboard::kCtrl;
    if (mod & KMOD_ALT) modifiers |= keyboard::kAlt;
    if (mod & KMOD_CAPS) modifiers |= keyboard::kCapsLock;
    if (mod & KMOD_NUM) modifiers |= keyboard::kNumLock;
    return keyboard::KeystrokeOfUsage(unsigned(code), modifiers);
}

}  // namespace window
