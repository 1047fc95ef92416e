// The PSF2 writer and the glyph sheet.
#include "tools/fonts/font_write.h"

#include <cstddef>

#include "format/little_endian.h"
#include "shared/encodings/cp437.h"

namespace qv7pack {

namespace {

// Both writers take the same 4,096 bytes, 16 rows for each code in turn. EncodePsf2 appends
// strictly in file order, header, glyphs, then table, with PutLong and PutUtf8 growing the vector
// at its end. DrawGlyphSheet instead sizes its picture first and sets pixels by position.
void PutLong(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 4);
    qv7::Put32(&out[out.size() - 4], v);
}

void PutUtf8(std::vector<uint8_t>& out, uint32_t u) {
    std::string bytes;
    encodings::AppendUtf8(bytes, u);
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

std::vector<uint8_t> EncodePsf2(const uint8_t* glyphs, const uint32_t* characters) {
    std::vector<uint8_t> out{0x72, 0xB5, 0x4A, 0x86};
    PutLong(out, 0);    // version
    PutLong(out, 32);   // header size
    PutLong(out, 1);    // flags: a Unicode table follows the glyphs
    PutLong(out, 256);  // glyphs
    PutLong(out, 16);   // bytes per glyph
    PutLong(out, 16);   // height
    PutLong(out, 8);    // width
    out.insert(out.end(), glyphs, glyphs + 4096);
    for (int code = 0; code < 256; ++code) {
        PutUtf8(out, characters[code]);
        // FFh ends this glyph's entry; it can't be mistaken for a character, since UTF-8 never
        // uses that byte.
        out.push_back(0xFF);
    }
    return out;
}

GlyphSheet DrawGlyphSheet(const uint8_t* glyphs) {
    GlyphSheet drawn;
    drawn.pal8.assign(768, 0);
    drawn.pal8[3] = drawn.pal8[4] = drawn.pal8[5] = 255;
    std::vector<uint8_t>& sheet = drawn.pixels;
    sheet.assign(size_t(GlyphSheet::kWidth) * GlyphSheet::kHeight, 0);
    for (int code = 0; code < 256; ++code) {
        // Code 65 is in column 1, row 4, so its cell starts at x 8, y 64.
        const int left = code % 16 * 8, top = code / 16 * 16;
        for (int r = 0; r < 16; ++r) {
            const uint8_t row = glyphs[code * 16 + r];
            for (int b = 0; b < 8; ++b) {
                // Bit 7 is the leftmost pixel, hence the shift by 7 - b.
                sheet[size_t(top + r) * GlyphSheet::kWidth + left + b] = (row >> (7 - b)) & 1;
            }
        }
    }
    return drawn;
}

}  // namespace qv7pack
