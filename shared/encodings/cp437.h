// Code page 437, the PC's character set, and Unicode, with the UTF-8 that texts outside the PC
// are written in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace encodings {

// The Unicode character the PC shows for each code. Code 0 is U+0000; codes 01h to 1Fh and 7Fh
// are the graphic symbols the PC shows for them.
extern const uint16_t kCp437ToUnicode[256];

// The code of Unicode character `c`, or -1 when code page 437 has none. The printable ASCII
// characters are their own codes.
int Cp437FromUnicode(uint32_t c);

// Appends `c` as UTF-8.
void AppendUtf8(std::string& out, uint32_t c);

// Reads the UTF-8 character at `at` of the `size` bytes at `bytes` into `c` and moves `at`
// behind it. False, with `at` left where it was, when the bytes there are no well-formed UTF-8
// (cut short, overlong, a surrogate, past U+10FFFF).
bool NextUtf8(const uint8_t* bytes, size_t size, size_t& at, uint32_t& c);
inline bool NextUtf8(const std::string& text, size_t& at, uint32_t& c) {
    return NextUtf8(reinterpret_cast<const uint8_t*>(text.data()), text.size(), at, c);
}

}  // namespace encodings
