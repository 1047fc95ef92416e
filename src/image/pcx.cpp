// Decoding of the archive's PCX pictures: 640x480, 8 bits per pixel, one plane, run-length
// encoded, with the 256-colour palette in the last 768 bytes of the file.
#include "src/image/pcx.h"

#include <bit>
#include <cstring>

#include "format/data_format.h"

namespace qv7 {

namespace {

constexpr uint32_t kPixels = kPictureBytes;
constexpr int32_t kPalette = kPaletteBytes;

// The fast path moves 8 input bytes at a time and fills a whole 64-byte window for every run,
// whatever its count; it runs only while both reach no further than these margins allow.
constexpr uint32_t kOutputMargin = 64;
constexpr int64_t kInputMargin = 8;

uint64_t Load8(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

void Store8(uint8_t* p, uint64_t w) {
    std::memcpy(p, &w, 8);
}

// Bit 7 of byte i of the result is set when byte i of `w` has both top bits set (a run header).
uint64_t RunHeaders(uint64_t w) {
    return w & (w << 1) & 0x8080808080808080ull;
}

// Index, in memory order, of the first byte flagged in a non-zero RunHeaders result.
uint32_t FirstFlagged(uint64_t m) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<uint32_t>(std::countr_zero(m)) >> 3;
    } else {
        return static_cast<uint32_t>(std::countl_zero(m)) >> 3;
    }
}

// Writes `value` to the 64 bytes at `p`; the caller keeps only the first 63 or fewer.
void Fill64(uint8_t* p, uint8_t value) {
    const uint64_t w = value * 0x0101010101010101ull;
    for (int i = 0; i < 8; ++i) Store8(p + 8 * i, w);
}

}  // namespace

// The palette is the last 768 bytes if the image has that many (length 768 or more), and all 0
// if it has not (any length below 768, negative ones included).
void DecodePcx(const uint8_t* file, int32_t length, uint8_t* picture, uint8_t* pal) {
    // Palette: the last 768 bytes, 8-bit components cut to the DAC's 6 bits.
    if (length >= kPalette) {
        const uint8_t* src = file + (length - kPalette);
        for (int32_t i = 0; i < kPalette; ++i) pal[i] = src[i] >> 2;
    } else {
        std::memset(pal, 0, kPaletteBytes);
    }
    DecodePcxPixels(file, length, picture);
}

// The pixel data is the bytes from 128 up to, not including, the palette marker at
// length - 769. A code that would begin at the marker or behind it means the data has run out:
// decoding stops and the rest of the picture is set to 0. A run header just in front of the
// marker still takes the byte after it, the marker itself, as its value. So no byte outside the
// file image is read; with length 897 or less there is no pixel data and the picture is all 0.
PcxDataEnd DecodePcxPixels(const uint8_t* file, int32_t length, uint8_t* picture) {
    const int64_t dataEnd = int64_t{length} - kPcxPaletteTailBytes;
    int64_t in = kPcxHeaderBytes;
    uint32_t out = 0;

    // Fast path: far from the end of the pixel data and of the picture. A run fills a whole
    // 64-byte window and advances by its count; literals are stored 8 at a time and kept up to
    // the first run header among them. Bytes stored past `out` are scratch that later writes
    // cover.
    while (dataEnd - in >= kInputMargin && out <= kPixels - kOutputMargin) {
        const uint8_t code = file[in];
        if (code >= 0xC0) {
            Fill64(picture + out, file[in + 1]);
            in += 2;
            out += code & 0x3F;
            continue;
        }
        // file[in] is a literal, so at least one byte is taken.
        const uint64_t w = Load8(file + in);
        Store8(picture + out, w);
        const uint64_t headers = RunHeaders(w);
        const uint32_t n = headers == 0 ? 8 : FirstFlagged(headers);
        in += n;
        out += n;
    }

    // Careful path: one code at a time, each read and each write bounded.
    while (out < kPixels && in < dataEnd) {
        const uint8_t code = file[in++];
        if (code < 0xC0) {
            picture[out++] = code;
            continue;
        }
        const uint8_t value = file[in++];  // at most the marker, which lies inside the image
        uint32_t count = code & 0x3F;
        if (count > kPixels - out) count = kPixels - out;
        for (uint32_t i = 0; i < count; ++i) picture[out + i] = value;
        out += count;
    }

    // Pixel data that ran out leaves the rest of the picture at index 0.
    if (out < kPixels) std::memset(picture + out, 0, kPixels - out);
    return {out, static_cast<uint32_t>(in)};
}

}  // namespace qv7
