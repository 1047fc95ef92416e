// The contrast of colours as the DAC shows them (6 bits a component): the WCAG ratio, 1:1 to
// 21:1. The viewer shows a text pixel over background entry v in entry 255 - v.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qv7pack {

// The ratio the text and what is around it must be apart by (WCAG's for body text).
constexpr double kTextContrastAim = 4.5;

// 8-bit components of a colour.
using Rgb8 = std::array<uint8_t, 3>;

// The 8-bit component the DAC shows for a stored one (it keeps the top 6 bits).
uint8_t Shown(uint8_t component);
// The stored component whose shown value is nearest to `wanted`.
uint8_t NearestShown(uint8_t wanted);
// WCAG relative luminance (0 to 1) of a colour of 8-bit components as the DAC shows it.
double Luminance(const uint8_t* rgb);
// The WCAG ratio between two luminances, and between colours `a` and `b` as shown.
double LuminanceRatio(double a, double b);
double ContrastRatio(const uint8_t* a, const uint8_t* b);

// `from` moved the least share of the way to `to` at which it contrasts `aim` with `other`,
// found by halving; `to` itself when even that does not reach it. In components the DAC keeps.
Rgb8 MoveUntil(const uint8_t* from, const uint8_t* to, const uint8_t* other, double aim);

// The text colour `build` gives a background it quantises.
struct TextColour {
    enum Mode { kAuto, kFixed, kNone } mode = kAuto;
    uint8_t rgb[3] = {0, 0, 0};
};

// Parses auto, white, black, none or RRGGBB (hexadecimal); nothing for anything else.
std::optional<TextColour> ParseTextColour(const std::string& text);

}  // namespace qv7pack
