// The DAC's colours widened to 8 bits.
#include "shared/dac/dac.h"

namespace dac {

// One rule serves red, green and blue, so their order is kept.
void WidenPalette(const uint8_t* dac, uint8_t* rgb) {
    for (int i = 0; i < 768; ++i) rgb[i] = WidenDac(dac[i]);
}

void PaletteToArgb(const uint8_t* dac, uint32_t* argb) {
    for (int i = 0; i < 256; ++i) {
        // DAC bytes 63, 0, 0 give 0xFFFF0000.
        argb[i] = 0xFF000000u | uint32_t(WidenDac(dac[3 * i])) << 16 |
                  uint32_t(WidenDac(dac[3 * i + 1])) << 8 | WidenDac(dac[3 * i + 2]);
    }
}

void VisibleToRgb(const uint8_t* pixels, size_t count, const uint8_t* dac, uint8_t* rgb) {
    // Widening the palette once leaves only a lookup for each pixel: index 2 takes bytes 6 to 8.
    uint8_t widened[768];
    WidenPalette(dac, widened);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* c = widened + 3 * pixels[i];
        rgb[3 * i] = c[0];
        rgb[3 * i + 1] = c[1];
        rgb[3 * i + 2] = c[2];
    }
}

}  // namespace dac
