// The BIOS keyboard buffer: keystrokes as scan code (set 1) and character, 16 slots of which
// one always stays free, so it holds 15.
#pragma once

#include <cstdint>

namespace pc {

struct Keystroke {
    uint8_t scan = 0;
    uint8_t ascii = 0;
};

struct Keyboard {
    Keystroke slots[16];
    int head = 0, tail = 0;

    bool Type(Keystroke key);  // false when the buffer is full and the key is dropped
    bool Waiting() const { return head != tail; }
    Keystroke Next() const { return Waiting() ? slots[head] : Keystroke{}; }  // none: 0, 0
    Keystroke Take();  // the next keystroke, removed; the buffer must not be empty
};

}  // namespace pc
