// The palette block's record of the letters laid into free codes of the font (its layout in
// format/data_format.h): written by the tool that lays them, read by whatever decodes the info
// text other than the viewer.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "format/data_format.h"

namespace qv7 {

// A letter code page 437 lacks, drawn by the font's glyph at `code`.
struct LaidLetter {
    uint8_t code;
    uint32_t character;  // Unicode
};

// Whether the palette block `block` (kPaletteBlockBytes) holds the record rather than a palette.
inline bool RecordsLaidLetters(const uint8_t* block) {
    return std::memcmp(block, kLaidLettersMarker, kLaidLettersMarkerBytes) == 0;
}

// The letters the record in `block` names, in its order; none when it holds no record. Of a
// damaged record, the entries within the block that name a Unicode character other than U+0000.
inline std::vector<LaidLetter> ReadLaidLetters(const uint8_t* block) {
    std::vector<LaidLetter> letters;
    if (!RecordsLaidLetters(block)) return letters;
    uint32_t count = block[kLaidLettersCountOffset];
    if (count > kMaxLaidLetters) count = kMaxLaidLetters;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = block + kLaidLettersOffset + i * kLaidLetterBytes;
        const uint32_t c = entry[1] | uint32_t(entry[2]) << 8 | uint32_t(entry[3]) << 16;
        if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) continue;
        letters.push_back({entry[0], c});
    }
    return letters;
}

// The palette block recording `letters`, at most kMaxLaidLetters of them.
inline std::vector<uint8_t> LaidLettersBlock(const std::vector<LaidLetter>& letters) {
    std::vector<uint8_t> block(kPaletteBlockBytes, 0);
    std::memcpy(block.data(), kLaidLettersMarker, kLaidLettersMarkerBytes);
    block[kLaidLettersCountOffset] = uint8_t(letters.size());
    for (size_t i = 0; i < letters.size(); ++i) {
        uint8_t* entry = &block[kLaidLettersOffset + i * kLaidLetterBytes];
        entry[0] = letters[i].code;
        for (int b = 0; b < 3; ++b) entry[1 + b] = uint8_t(letters[i].character >> (8 * b));
    }
    return block;
}

}  // namespace qv7
