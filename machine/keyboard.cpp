// The BIOS keyboard buffer, a ring of 16 slots.
#include "machine/keyboard.h"

namespace pc {

bool Keyboard::Type(Keystroke key) {
    const int next = (tail + 1) % 16;
    if (next == head) return false;  // full: the BIOS beeps and drops the key
    slots[tail] = key;
    tail = next;
    return true;
}

Keystroke Keyboard::Take() {
    const Keystroke k = slots[head];
    head = (head + 1) % 16;
    return k;
}

}  // namespace pc
