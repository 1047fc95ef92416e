// Key scripts: the names of their keys, which are the physical keys' own, and their entries.
#include "hosts/keyboard/key_script.h"

#include <gtest/gtest.h>

#include "hosts/keyboard/pc_keys.h"

TEST(KeyScript, NamesScanCodesAndCharacters) {
    // Names match exactly: "Esc" is known but "Escape" is not, and "F01" is refused although its
    // number would be 1. A letter's case changes the character alone. In refused rows the zeros
    // are fillers.
    const struct {
        const char* name;
        bool known;
        uint8_t scan, ascii;
    } cases[] = {{"Esc", true, 0x01, 0x1B},  {"Up", true, 0x48, 0},
                 {"PgDn", true, 0x51, 0},    {"Enter", true, 0x1C, 0x0D},
                 {"Space", true, 0x39, ' '}, {"a", true, 0x1E, 'a'},
                 {"Q", true, 0x10, 'Q'},     {"0", true, 0x0B, '0'},
                 {"7", true, 0x08, '7'},     {"F1", true, 0x3B, 0},
                 {"F10", true, 0x44, 0},     {"F12", true, 0x58, 0},
                 {"Tab", true, 0x0F, 0x09},  {"Backspace", true, 0x0E, 0x08},
                 {"0x48", true, 0x48, 0},    {"0x148", false, 0, 0},
                 {"F13", false, 0, 0},       {"F01", false, 0, 0},
                 {"", false, 0, 0},          {"Escape", false, 0, 0},
                 {"!", false, 0, 0},         {"Insert", false, 0, 0},
                 {"q1", false, 0, 0}};
    for (const auto& c : cases) {
        const std::optional<pc::Keystroke> k = keyboard::KeyByName(c.name);
        EXPECT_EQ(k.has_value(), c.known) << c.name;
        // Both conditions are needed: an empty result must not be dereferenced, and a name wrongly
        // accepted has no expected values to compare. Either mismatch has already been reported by
        // the check above.
        if (k && c.known) {
            EXPECT_EQ(k->scan, c.scan) << c.name;
            EXPECT_EQ(k->ascii, c.ascii) << c.name;
        }
    }
}

// A script name types what its physical key types: the cursor keys their scan codes alone, an
// upper-case letter its key with Shift, a digit the main row's key, never the keypad's.
TEST(KeyScript, NamesTypeWhatTheirKeysType) {
    // No scan codes are written here: each row looks up one key by both routes and compares the
    // results. "Z" needs kShift on KeyZ to match, while "z" takes the same code with no modifier.
    const struct {
        const char* name;
        const char* code;
        unsigned modifiers;
    } cases[] = {{"Esc", "Escape", 0},
                 {"Up", "ArrowUp", 0},
                 {"PgUp", "PageUp", 0},
                 {"End", "End", 0},
                 {"Enter", "Enter", 0},
                 {"z", "KeyZ", 0},
                 {"Z", "KeyZ", keyboard::kShift},
                 {"5", "Digit5", 0},
                 {"F11", "F11", 0},
                 {"Right", "ArrowRight", 0}};
    for (const auto& c : cases) {
        const std::optional<pc::Keystroke> named = keyboard::KeyByName(c.name);
        const std::optional<pc::Keystroke> pressed = keyboard::KeystrokeOfCode(c.code, c.modifiers);
        // Fatal, because both results are dereferenced next; a failure here also skips the
        // remaining rows.
        ASSERT_TRUE(named && pressed) << c.name;
        EXPECT_EQ(named->scan, pressed->scan) << c.name;
        EXPECT_EQ(named->ascii, pressed->ascii) << c.name;
    }
}

TEST(KeyScript, EntriesInTheOrderGivenOrTheFirstWrongOne) {
    // Retrace 40 stands before 5 and appears twice, so sorting the entries or merging equal
    // numbers would fail the checks below.
    const keyboard::KeyScript good = keyboard::ParseKeyScript("40:Space,5:Esc,40:a");
    EXPECT_EQ(good.error, "");
    // The size must hold before the entries are indexed.
    ASSERT_EQ(good.keys.size(), 3u);
    EXPECT_EQ(good.keys[0].retrace, 40u);
    EXPECT_EQ(good.keys[1].retrace, 5u);
    EXPECT_EQ(good.keys[1].key.scan, 0x01);
    EXPECT_EQ(good.keys[2].key.ascii, 'a');
    // An entry's form is judged before its key: "5" fails as an entry, "5:" passes and fails as
    // the empty key. A trailing comma leaves an empty last entry, which is an error. The last
    // script is split before "Esc" because a hex escape would otherwise take in the E as another
    // digit.
    const struct {
        const char* script;
        const char* error;
    } bad[] = {{"5:Banana", "--keys: unknown key 'Banana'"},
               {"5:Esc,x:Up", "--keys wants N:KEY entries, not 'x:Up'"},
               {"5", "--keys wants N:KEY entries, not '5'"},
               {"5:Esc,", "--keys wants N:KEY entries, not ''"},
               {"-1:Esc", "--keys wants N:KEY entries, not '-1:Esc'"},
               {"5:", "--keys: unknown key ''"},
               // Unprintable bytes show as escapes, and so does the escape character itself.
               {"5:\x01", "--keys: unknown key '\\x01'"},
               {"5:Esc,a\xFF:Esc", "--keys wants N:KEY entries, not 'a\\xFF:Esc'"},
               {"5:Sp\\ce", "--keys: unknown key 'Sp\\x5Cce'"},
               {"5:\xE2\x80\x8B"
                "Esc",
                "--keys: unknown key '\\xE2\\x80\\x8BEsc'"}};
    // Only the message is compared; what the key list holds after an error is left open.
    for (const auto& c : bad) EXPECT_EQ(keyboard::ParseKeyScript(c.script).error, c.error);
}
