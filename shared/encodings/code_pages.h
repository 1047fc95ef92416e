// The 8-bit code pages texts and fonts come in, each a table of the Unicode character of every
// byte: code page 437's own (the PC's glyphs, the symbols of the control codes included), the
// others made byte by byte by the system's converter (system_decoder.h).
#pragma once

#include <cstdint>
#include <string>

namespace encodings {

// The entry of a byte that has no character in its code page.
constexpr uint16_t kNoCharacter = 0xFFFF;

struct CodePage {
    const char* name;   // as a command line names it: "cp437", "windows-1252", "iso-8859-2", ...
    const char* title;  // as a message names it: "code page 437", "Windows-1252", ...
    uint16_t toUnicode[256];
};

extern const CodePage kCp437;

// The code page `name` stands for, in any spelling of the names table (encoding_names.h), when
// it is one byte a character and the system decodes it (code page 437 always); null otherwise.
// Made once a name and kept.
const CodePage* FindCodePage(const std::string& name);

// The names of the code pages of the names table that the system decodes, "windows-1250,
// windows-1251, ...", for messages.
std::string CodePageNames();

}  // namespace encodings
