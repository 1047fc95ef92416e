// WCAG contrast of colours as the DAC shows them.
#include "tools/pictures/contrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "shared/dac/dac.h"

namespace qv7pack {

namespace {

// Measures and picks colours by what the DAC shows, not by their stored bytes. Shown cuts a
// component to 6 bits and widens it again, Linear undoes its gamma, and Luminance and
// ContrastRatio build on that. MoveUntil searches the line between two colours through Mix, whose
// results have already been through Shown. ParseTextColour stands apart and only reads a setting.
double Linear(uint8_t component) {
    const double c = Shown(component) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// `from` moved a share `t` (0 to 1) of the way to `to`, in 8-bit components the DAC keeps.
Rgb8 Mix(const uint8_t* from, const uint8_t* to, double t) {
    Rgb8 mixed;
    for (int c = 0; c < 3; ++c) {
        mixed[c] = Shown(uint8_t(std::lround(from[c] + t * (to[c] - from[c]))));
    }
    return mixed;
}

const uint8_t kWhite[3] = {255, 255, 255};

}  // namespace

uint8_t Shown(uint8_t component) {
    return dac::WidenDac(component >> 2);
}

uint8_t NearestShown(uint8_t wanted) {
    uint8_t best = 0;
    for (int six = 0; six < 64; ++six) {
        const uint8_t shown = dac::WidenDac(uint8_t(six));
        // The strict comparison keeps the earlier of two equally near values.
        if (std::abs(shown - wanted) < std::abs(best - wanted)) best = shown;
    }
    return best;
}

double Luminance(const uint8_t* rgb) {
    return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]);
}

double LuminanceRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

double ContrastRatio(const uint8_t* a, const uint8_t* b) {
    return LuminanceRatio(Luminance(a), Luminance(b));
}

Rgb8 MoveUntil(const uint8_t* from, const uint8_t* to, const uint8_t* other, double aim) {
    const Rgb8 whole = Mix(from, to, 1);
    if (ContrastRatio(whole.data(), other) < aim) return whole;
    double low = 0, high = 1;
    // `high` meets the aim throughout, as the far end was just found to, which is why it is the
    // share returned. Twenty halvings narrow it to about a millionth, far finer than a 6-bit step.
    for (int i = 0; i < 20; ++i) {
        const double mid = (low + high) / 2;
        (ContrastRatio(Mix(from, to, mid).data(), other) >= aim ? high : low) = mid;
    }
    return Mix(from, to, high);
}

std::optional<TextColour> ParseTextColour(const std::string& text) {
    TextColour colour;
    if (text == "auto") return colour;
    if (text == "none") {
        colour.mode = TextColour::kNone;
        return colour;
    }
    // The components start at 0, so "black" needs nothing beyond this mode.
    colour.mode = TextColour::kFixed;
    if (text == "white") {
        std::copy_n(kWhite, 3, colour.rgb);
        return colour;
    }
    if (text == "black") return colour;
    unsigned r = 0, g = 0, b = 0;
    char tail = 0;
    if (text.size() != 6 || std::sscanf(text.c_str(), "%2x%2x%2x%c", &r, &g, &b, &tail) != 3) {
        return std::nullopt;
    }
    colour.rgb[0] = uint8_t(r), colour.rgb[1] = uint8_t(g), colour.rgb[2] = uint8_t(b);
    return colour;
}

}  // namespace qv7pack
