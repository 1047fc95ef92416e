// The 8-bit code pages texts come in besides UTF-8: code page 437 (the PC's), Windows-1252 and
// ISO 8859-1, -2 and -15, each a table of the Unicode character of every byte.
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
extern const CodePage kWindows1252;
extern const CodePage kIso8859_1;
extern const CodePage kIso8859_2;
extern const CodePage kIso8859_15;

// Every code page above, for listing them.
extern const CodePage* const kCodePages[5];

// The code page `name` stands for, in any case: its name, or the other names in common use
// ("cp1252", "latin-1", "latin2", "iso8859-15", ...); null when none.
const CodePage* FindCodePage(const std::string& name);

// The names of every code page, "cp437, windows-1252, ...", for messages.
std::string CodePageNames();

// The byte of `page` for Unicode character `c`, or -1 when the page has none.
int FromUnicode(const CodePage& page, uint32_t c);

}  // namespace encodings
