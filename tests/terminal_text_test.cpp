// The program's console output as a terminal shows it: code page 437 and the letters laid into
// free codes as UTF-8 in a UTF-8 locale; in the C locale's ASCII and an 8-bit set, never a byte
// from 80h to 9Fh nor ESC, whatever the farewell holds.
#include "shared/encodings/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Shown(const encodings::TerminalText& terminal, const std::string& bytes) {
    return terminal.Convert(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(TerminalText, Utf8ShowsCodePage437AndTheLaidLetters) {
    encodings::TerminalText terminal("UTF-8");
    EXPECT_EQ(Shown(terminal, "Uvid\xA1me se\n\r"), "Uvid\u00edme se\n\r");
    EXPECT_EQ(Shown(terminal,
                    "See you \x9D"
                    "2;PWNED\x9C\x1B[2J\x07"),
              "See you \u00a52;PWNED\u00a3\u2190[2J\u2022");
    terminal.Lay(0x80, 0x0159);  // ř where code page 437 has Ç
    terminal.Lay(0x81, 0x009B);  // a control laid is none
    EXPECT_EQ(Shown(terminal, "P\x80\x81"), "P\u0159?");
}

TEST(TerminalText, An8BitTerminalGetsNoControlCode) {
    std::string everyCode;
    for (int b = 1; b < 256; ++b) everyCode += char(b);
    for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R", "no such set"}) {
        SCOPED_TRACE(codeset);
        encodings::TerminalText terminal(codeset);
        terminal.Lay(0xA0, 0x00E9);
        const std::string shown = Shown(terminal, everyCode);
        for (char c : shown) {
            const uint8_t b = uint8_t(c);
            EXPECT_FALSE(b < 0x20 && b != '\r' && b != '\n' && b != '\t') << int(b);
            EXPECT_FALSE(b >= 0x7F && b < 0xA0) << int(b);
        }
    }
    const std::string farewell =
        "See you \x9D"
        "2;PWNED\x9C\x1B]0;x\x07\r\n";
    EXPECT_EQ(Shown(encodings::TerminalText("ANSI_X3.4-1968"), farewell),
              "See you ?2;PWNED??]0;x?\r\n");
    EXPECT_EQ(Shown(encodings::TerminalText("ISO-8859-1"), farewell),
              "See you \xA5"
              "2;PWNED\xA3?]0;x?\r\n");
    EXPECT_EQ(Shown(encodings::TerminalText("ISO-8859-1"), "caf\x82 \xA0"), "caf\xE9 \xE1");
    EXPECT_EQ(Shown(encodings::TerminalText("ANSI_X3.4-1968"), "caf\x82"), "caf?");
}

}  // namespace
