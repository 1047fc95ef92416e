// The physical-key table as Windows names keys: by set-1 make code, after E0h or not.
#include "hosts/keyboard/pc_keys.h"

#include <gtest/gtest.h>

// The codes that keypad keys share with the cursor block and with main keys tell them apart by
// the E0h prefix alone; the key found types that same code.
TEST(PcKeys, ScanCodesWithAndWithoutE0hAreTheirOwnKeys) {
    const struct {
        unsigned scan;
        bool extended;
        unsigned usage;
    } cases[] = {{0x01, false, 41},  // Esc
                 {0x47, false, 95},  // keypad 7
                 {0x47, true, 74},   // Home
                 {0x48, true, 82},   // Up
                 {0x53, true, 76},   // Delete
                 {0x53, false, 99},  // keypad .
                 {0x1C, false, 40},  // Enter
                 {0x1C, true, 88},   // keypad Enter
                 {0x35, false, 56},  // /
                 {0x35, true, 84},   // keypad /
                 {0x37, false, 85},  // keypad *
                 {0x44, false, 67},  // F10
                 {0x01, true, 0},    // nothing
                 {0x45, false, 0},   // Num Lock and Pause: not the BIOS's keys
                 {0x1D, false, 0}};  // Ctrl alone
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.scan << (c.extended ? " after E0h" : ""));
        EXPECT_EQ(keyboard::UsageOfScanCode(c.scan, c.extended), c.usage);
        if (c.usage == 0) continue;
        const std::optional<pc::Keystroke> k = keyboard::KeystrokeOfUsage(c.usage, 0);
        ASSERT_TRUE(k);
        EXPECT_EQ(k->scan, c.scan);
    }
}
