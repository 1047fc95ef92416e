// Writing the archive's font out again: as a PSF2 console font and as a picture of its glyphs.
#pragma once

#include <cstdint>
#include <vector>

namespace qv7pack {

// A PSF2 font of the 256 glyphs of `glyphs` (4,096 bytes), with a Unicode table that gives glyph
// k the character `characters[k]` (code k's in code page 437, or the letter laid into it), so
// that reading it back yields the same layout.
std::vector<uint8_t> EncodePsf2(const uint8_t* glyphs, const uint32_t* characters);

// The glyphs as a 128x256 sheet of 16 by 16 cells, code k at column k % 16, row k / 16: pixel
// value 1 (white) for a set bit, 0 (black) for a clear one.
struct GlyphSheet {
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 256;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> pal8;  // 768 bytes: entry 0 black, entry 1 white, the rest black
};
GlyphSheet DrawGlyphSheet(const uint8_t* glyphs);

}  // namespace qv7pack
