// Writing the archive's font out again: as a PSF2 console font and as a picture of its glyphs.
#pragma once

#include <cstdint>
#include <vector>

namespace qv7pack {

// A PSF2 font of the 256 glyphs of `glyphs` (4,096 bytes), with a Unicode table that gives glyph
// k the character of code k in code page 437, so that reading it back yields the same layout.
std::vector<uint8_t> EncodePsf2(const uint8_t* glyphs);

// The glyphs as a 128x256 sheet of 16 by 16 cells, code k at column k % 16, row k / 16: pixel
// value 1 (white) for a set bit, 0 (black) for a clear one. `pal8` gets the sheet's palette.
std::vector<uint8_t> GlyphSheet(const uint8_t* glyphs, std::vector<uint8_t>& pal8);
constexpr int kSheetWidth = 128;
constexpr int kSheetHeight = 256;

}  // namespace qv7pack
