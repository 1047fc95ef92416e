// The names of the keys a key script can type: scan codes of set 1 and their characters.
#include "hosts/headless/key_names.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace headless {

// Turns a key's name into its scan code and character by trying the forms in turn: the table of
// named keys, F1 to F10, a single digit or letter, then a hex scan code. The first form that fits
// fills key and returns true; when none fits, key is left untouched. Names in the table must match
// in case, and a character of 0 stands for a key that types none.
bool KeyByName(const std::string& name, pc::Keystroke& key) {
    struct Named {
        const char* name;
        uint8_t scan, ascii;
    };
    static const Named kKeys[] = {
        {"Esc", 0x01, 0x1B}, {"Enter", 0x1C, 0x0D}, {"Space", 0x39, 0x20},
        {"Up", 0x48, 0},     {"Down", 0x50, 0},     {"Left", 0x4B, 0},
        {"Right", 0x4D, 0},  {"PgUp", 0x49, 0},     {"PgDn", 0x51, 0},
        {"Home", 0x47, 0},   {"End", 0x4F, 0},      {"Backspace", 0x0E, 0x08},
        {"Tab", 0x0F, 0x09}, {"F11", 0x57, 0},      {"F12", 0x58, 0}};
    for (const Named& k : kKeys) {
        if (name == k.name) {
            key = {k.scan, k.ascii};
            return true;
        }
    }
    // F1 to F10 have consecutive scan codes, so F1 gives 0x3B and F10 gives 0x44; F11 and F12 do
    // not follow on and sit in the table. Comparing with to_string refuses trailing text such as
    // "F1x".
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
        // strchr also finds the terminating zero, hence the test of c. '1' gives scan 0x02 and
        // '0', last in the row, 0x0B.
        if (const char* d = std::strchr(kRows, c); d && c) {
            key = {uint8_t(0x02 + (d - kRows)), uint8_t(c)};
            return true;
        }
        // Case changes only the character: "Q" and "q" both give scan 0x10, but keep their own
        // ASCII code.
        const char lower = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (const char* l = std::strchr(kLetters, lower); l && lower) {
            key = {kLetterScans[l - kLetters], uint8_t(c)};
            return true;
        }
    }
    if (name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        const unsigned long scan = std::strtoul(name.c_str() + 2, &end, 16);
        // The whole rest must be hex and fit a byte, so "0x48" passes and "0x100" does not.
        if (*end == 0 && scan <= 0xFF) {
            key = {uint8_t(scan), 0};
            return true;
        }
    }
    return false;
}

}  // namespace headless
