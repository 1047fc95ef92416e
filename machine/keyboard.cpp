// The BIOS keyboard service (interrupt 16h), the DOS console status (interrupt 21h, 0Bh) and
// the names of the keys a host can type.
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"

namespace pc {

void Machine::Int16(qv7::InterruptRegs& r) {
    const uint8_t function = uint8_t(r.eax >> 8);
    switch (function) {
        case 0x00:
        case 0x10: {  // read a keystroke, waiting for one: AH = scan code, AL = character
            while (!KeyWaitingInBuffer()) host_.WaitForKey(*this);
            const Keystroke k = keyboard_.slots[keyboard_.head];
            keyboard_.head = (keyboard_.head + 1) % 16;
            r.eax = (r.eax & 0xFFFF0000u) | uint32_t(k.scan) << 8 | k.ascii;
            return;
        }
        case 0x01:
        case 0x11: {  // peek: AX = the next keystroke, 0 when none waits
            Sync();
            const Keystroke k = KeyWaitingInBuffer() ? keyboard_.slots[keyboard_.head] : Keystroke{};
            r.eax = (r.eax & 0xFFFF0000u) | uint32_t(k.scan) << 8 | k.ascii;
            return;
        }
        case 0x02: r.eax &= 0xFFFFFF00u; return;  // shift flags: none held
        default: Log("int 16h: function %02Xh is not answered", function); return;
    }
}

void Machine::Int21(qv7::InterruptRegs& r) {
    const uint8_t function = uint8_t(r.eax >> 8);
    if (function == 0x0B) {  // standard input status, answered from the keyboard buffer
        Sync();
        r.eax = (r.eax & 0xFFFFFF00u) | (KeyWaitingInBuffer() ? 0xFF : 0x00);
        return;
    }
    Log("int 21h: function %02Xh is not answered", function);
}

bool KeyByName(const std::string& name, Keystroke& key) {
    struct Named {
        const char* name;
        uint8_t scan, ascii;
    };
    static const Named kKeys[] = {
        {"Esc", 0x01, 0x1B},   {"Enter", 0x1C, 0x0D}, {"Space", 0x39, 0x20},
        {"Up", 0x48, 0},       {"Down", 0x50, 0},     {"Left", 0x4B, 0},
        {"Right", 0x4D, 0},    {"PgUp", 0x49, 0},     {"PgDn", 0x51, 0},
        {"Home", 0x47, 0},     {"End", 0x4F, 0},      {"Backspace", 0x0E, 0x08},
        {"Tab", 0x0F, 0x09},   {"F11", 0x57, 0},      {"F12", 0x58, 0}};
    for (const Named& k : kKeys) {
        if (name == k.name) {
            key = {k.scan, k.ascii};
            return true;
        }
    }
    if (name.size() >= 2 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 10 && name.substr(1) == std::to_string(n)) {
            key = {uint8_t(0x3A + n), 0};
            return true;
        }
    }
    if (name.size() == 1) {
        static const char kRows[] = "1234567890";
        static const char kLetters[] = "qwertyuiopasdfghjklzxcvbnm";
        static const uint8_t kLetterScans[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                               0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                               0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
        const char c = name[0];
        if (const char* d = std::strchr(kRows, c); d && c) {
            key = {uint8_t(0x02 + (d - kRows)), uint8_t(c)};
            return true;
        }
        const char lower = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (const char* l = std::strchr(kLetters, lower); l && lower) {
            key = {kLetterScans[l - kLetters], uint8_t(c)};
            return true;
        }
    }
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        const unsigned long scan = std::strtoul(name.c_str() + 2, &end, 16);
        if (*end == 0 && scan <= 0xFF) {
            key = {uint8_t(scan), 0};
            return true;
        }
    }
    return false;
}

}  // namespace pc
