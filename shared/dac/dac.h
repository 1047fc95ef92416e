// The VGA DAC's colours as the rest of the world takes them: 6-bit components widened to 8
// bits as (v << 2) | (v >> 4), so 0 stays 0 and 63 becomes 255, and the visible picture
// (palette indices) seen through them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dac {

constexpr uint8_t WidenDac(uint8_t v) {
    return uint8_t((v << 2) | (v >> 4));
}

// The 768 DAC bytes (red, green, blue, 0..63) as 768 bytes of 8-bit components.
void WidenPalette(const uint8_t* dac, uint8_t* rgb);

// The DAC as 256 opaque pixels 0xFFRRGGBB.
void PaletteToArgb(const uint8_t* dac, uint32_t* argb);

// `count` palette indices through the DAC as 8-bit RGB, three bytes a pixel.
void VisibleToRgb(const uint8_t* pixels, size_t count, const uint8_t* dac, uint8_t* rgb);

}  // namespace dac
