// The key names of the headless host's key scripts.
#include "hosts/headless/key_names.h"

#include <gtest/gtest.h>

TEST(KeyNames, NamesScanCodesAndCharacters) {
    // A name in hex gives the scan code itself with character 0, so "0x48" matches the row for
    // "Up". "0x148" does not fit a byte and must be refused, not cut down to 48h.
    const struct {
        const char* name;
        bool known;
        uint8_t scan, ascii;
    } cases[] = {{"Esc", true, 0x01, 0x1B},   {"Up", true, 0x48, 0},      {"PgDn", true, 0x51, 0},
                 {"Enter", true, 0x1C, 0x0D}, {"Space", true, 0x39, ' '}, {"a", true, 0x1E, 'a'},
                 {"Q", true, 0x10, 'Q'},      {"0", true, 0x0B, '0'},     {"7", true, 0x08, '7'},
                 {"F1", true, 0x3B, 0},       {"F10", true, 0x44, 0},     {"F12", true, 0x58, 0},
                 {"0x48", true, 0x48, 0},     {"0x148", false, 0, 0},     {"F13", false, 0, 0},
                 {"", false, 0, 0},           {"Escape", false, 0, 0}};
    for (const auto& c : cases) {
        // A fresh keystroke for each row, so that no result carries over from the row before.
        pc::Keystroke k;
        EXPECT_EQ(headless::KeyByName(c.name, k), c.known) << c.name;
        // For a refused name only the return value is checked.
        if (c.known) {
            EXPECT_EQ(k.scan, c.scan) << c.name;
            EXPECT_EQ(k.ascii, c.ascii) << c.name;
        }
    }
}
