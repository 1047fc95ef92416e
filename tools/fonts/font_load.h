// Reading the font for the archive: a raw font, or a PSF1 or PSF2 console font, of 8x16, 8x14
// or 8x8 glyphs (the smaller ones centred in 16 rows), gzipped or not. A PSF font with a
// Unicode table is laid out in code page 437 order through that table; one without gives its
// first 256 glyphs, or is laid out through the code page it is said to be laid out in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shared/encodings/code_pages.h"

namespace qv7pack {

constexpr int kGlyphBytes = 16;
constexpr int kFontGlyphs = 256;
// The most bytes a font file may have, and a gzipped one unpack to: far more than any console
// font (512 glyphs of 8x16 and a Unicode table take some 10 KB), little memory.
constexpr size_t kMaxFontBytes = 1 << 20;

struct LoadedFont {
    std::vector<uint8_t> glyphs;  // 4,096 bytes: 256 glyphs of 16 rows, bit 7 leftmost
    std::string kind;             // "raw font", "PSF1 font", "PSF2 font"
    bool gzipped = false;
    bool unicodeTable = false;
    int height = 16;           // rows of the file's glyphs: 16, or 14 or 8 centred in 16
    int fileGlyphs = 0;        // glyphs the file holds
    std::vector<int> lacking;  // codes of code page 437 the font has no glyph for (left blank)
    // The glyph of every character the font is known to have (through its Unicode table or
    // the code page it was said to be in), in 16 rows: those code page 437 lacks too.
    std::map<uint32_t, std::array<uint8_t, kGlyphBytes>> characters;
    const encodings::CodePage* layout = nullptr;  // the code page it was laid out through
};

// Refuses, with a message naming `path`, anything that is not one of the three formats or is
// larger than kMaxFontBytes (unpacked too), before it is decoded. A font
// without a Unicode table is laid out through `layout` when one is given, as if its glyph k
// were the code page's character k.
LoadedFont LoadFont(const std::string& path, const encodings::CodePage* layout = nullptr);

// The same for the file image `bytes` of `path`, already read.
LoadedFont DecodeFont(std::vector<uint8_t> bytes, const std::string& path,
                      const encodings::CodePage* layout = nullptr);

}  // namespace qv7pack
