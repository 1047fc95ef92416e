// The program's console output (code page 437, with the letters an archive laid into free
// codes in their place) as a terminal shows it: in the terminal's own character set, and never
// a control code that a terminal would act on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace encodings {

class TerminalText {
  public:
    // For a terminal whose locale names its character set `codeset` (nl_langinfo(CODESET)):
    // "UTF-8", or one byte a character as the system's converter decodes it (ASCII, ISO
    // 8859-1, KOI8-R, ...); one the converter does not know is taken as ASCII.
    explicit TerminalText(const std::string& codeset);

    // Shows `character` (Unicode) for `code` in place of code page 437's.
    void Lay(uint8_t code, uint32_t character);

    // `bytes` as the terminal shows them: CR, LF and tab as they are, every other code as its
    // character (code page 437's symbols for the control codes included) in UTF-8 or in the
    // terminal's byte for it, '?' where it has none. Never a C0 code but those three, DEL, a
    // byte from 80h to 9Fh of an 8-bit set (the 8-bit CSI, ST, OSC...), nor ESC.
    std::string Convert(const uint8_t* bytes, size_t size) const;

  private:
    bool utf8_ = false;
    std::array<uint32_t, 256> shown_{};            // the character of each code
    std::unordered_map<uint32_t, uint8_t> bytes_;  // the 8-bit set's byte of a character
};

}  // namespace encodings
