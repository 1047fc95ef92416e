// The plain PCX reading.
#include "reference/pcx_reference.h"

#include <cstring>

namespace reference {

namespace {

// Zeroes the picture and palette, takes the palette from the file's last bytes, then expands
// run-length codes until the picture is full or the next code would start at the marker.
constexpr uint32_t kPixels = 640 * 480;
constexpr int64_t kPaletteBytes = 768;

}  // namespace

void DecodePcx(const uint8_t* file, int64_t length, uint8_t* picture, uint8_t* pal) {
    std::memset(picture, 0, kPixels);
    std::memset(pal, 0, kPaletteBytes);
    if (length >= kPaletteBytes) {
        for (uint32_t i = 0; i < kPaletteBytes; ++i) pal[i] = file[length - kPaletteBytes + i] / 4;
    }
    const int64_t marker = length - 769;
    int64_t in = 128;
    uint32_t out = 0;
    while (out < kPixels && in < marker) {
        const uint8_t code = file[in];
        in += 1;
        if (code < 0xC0) {
            picture[out] = code;
            out += 1;
            continue;
        }
        const uint8_t value = file[in];
        in += 1;
        uint32_t count = code & 0x3F;
        // A run reaching past the last pixel is cut short: with 10 pixels left, a count of 63
        // becomes 10.
        if (count > kPixels - out) count = kPixels - out;
        std::memset(picture + out, value, count);
        out += count;
    }
}

}  // namespace reference
