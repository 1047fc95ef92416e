// Palettes of the demo pictures, with 6-bit components as the DAC holds them.
#pragma once

#include <array>
#include <cstdint>

namespace demo {

struct Colour6 {
    uint8_t r, g, b;  // 0..63
};
using Palette6 = std::array<Colour6, 256>;

// A colour from components 0..1, and a blend of two such.
Colour6 Rgb(float r, float g, float b);
Colour6 Mix(Colour6 a, Colour6 b, float t);
// Fills entries first..last with a ramp from `from` to `to`.
void Ramp(Palette6& p, int first, int last, Colour6 from, Colour6 to);

}  // namespace demo
