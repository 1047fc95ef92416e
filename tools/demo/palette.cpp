// Colour helpers.
#include "tools/demo/palette.h"

#include <algorithm>

namespace demo {

namespace {

// A component 0..1 as the DAC's 0..63.
uint8_t Component(float v) {
    // Clamping comes before the cast, which would be undefined far outside a byte. Adding 0.5
    // rounds: 0.55 gives 35.15, stored as 35.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 63 + 0.5f);
}

}  // namespace

Colour6 Rgb(float r, float g, float b) {
    return {Component(r), Component(g), Component(b)};
}

Colour6 Mix(Colour6 a, Colour6 b, float t) {
    // The difference is an int, so falling blends work too.
    auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t + 0.5f); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

void Ramp(Palette6& p, int first, int last, Colour6 from, Colour6 to) {
    for (int i = first; i <= last; i++) {
        // A one-entry ramp would otherwise divide by zero.
        p[i] = Mix(from, to, last == first ? 0.0f : float(i - first) / float(last - first));
    }
}

}  // namespace demo
