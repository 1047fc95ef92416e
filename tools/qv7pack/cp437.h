// The DOS code page 437: the Unicode character shown for each of its 256 codes.
#pragma once

#include <cstdint>
#include <vector>

namespace qv7pack {

// Code 0 is U+0000; codes 01h to 1Fh and 7Fh are the graphic symbols the PC shows for them.
extern const uint16_t kCp437[256];

// The characters a font may carry for `code`: kCp437[code] first, then others that fonts give
// to the same glyph (the ohm sign for omega, the middle dot for the bullet operator, ...).
std::vector<uint32_t> Cp437Candidates(int code);

}  // namespace qv7pack
