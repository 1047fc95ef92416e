// WCAG contrast of palette entries as the DAC shows them, and text colours that meet it.
#include "tools/qv7pack/pictures/contrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "format/data_format.h"
#include "shared/dac/dac.h"

namespace qv7pack {

namespace {

// The contrast the tool gives every pair it makes, and the least at which text still reads.
constexpr double kTextContrastAim = 4.5;
constexpr double kTextContrastPoor = 3.0;
// The contrast auto text colours are made for; at least kTextContrastAim where it cannot be.
constexpr double kAutoContrast = 7.0;

// 8-bit components of a colour.
using Rgb8 = std::array<uint8_t, 3>;

// The DAC keeps the top 6 bits of each component.
uint8_t Shown(uint8_t component) {
    return dac::WidenDac(component >> 2);
}

// Measures contrast on the colours the DAC can show, not on the stored ones. Each component is
// first cut to six bits and widened again, then made linear, weighted into a luminance and
// compared as a ratio. MoveUntil uses that ratio to search for a colour between two others, and
// its candidates pass through the same rounding, so what it tests is what it returns.
double Linear(uint8_t component) {
    const double c = Shown(component) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const uint8_t* rgb) {
    return 0.2126 * Linear(rgb[0]) + 0.7152 * Linear(rgb[1]) + 0.0722 * Linear(rgb[2]);
}

// The WCAG ratio between palette entries `a` and `b` (8-bit components).
double ContrastRatio(const uint8_t* a, const uint8_t* b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `from` moved a share `t` (0 to 1) of the way to `to`, in 8-bit components the DAC keeps.
Rgb8 Mix(const uint8_t* from, const uint8_t* to, double t) {
    Rgb8 mixed;
    for (int c = 0; c < 3; ++c) {
        mixed[c] = Shown(uint8_t(std::lround(from[c] + t * (to[c] - from[c]))));
    }
    return mixed;
}

// `from` moved the least share of the way to `to` at which it contrasts `aim` with `other`,
// found by halving; `to` itself when even that does not reach it.
Rgb8 MoveUntil(const uint8_t* from, const uint8_t* to, const uint8_t* other, double aim) {
    const Rgb8 whole = Mix(from, to, 1);
    // With this case out of the way, the share 1 is known to reach the aim, which the search below
    // starts from.
    if (ContrastRatio(whole.data(), other) < aim) return whole;
    double low = 0, high = 1;
    // `high` is a share that reaches the aim at every step, so the colour returned does too.
    // Twenty halvings narrow the gap to about a millionth, far finer than a step of one component.
    for (int i = 0; i < 20; ++i) {
        const double mid = (low + high) / 2;
        (ContrastRatio(Mix(from, to, mid).data(), other) >= aim ? high : low) = mid;
    }
    return Mix(from, to, high);
}

const uint8_t kWhite[3] = {255, 255, 255};
const uint8_t kBlack[3] = {0, 0, 0};

}  // namespace

BandContrast MeasureTextBand(const uint8_t* pixels, const uint8_t* pal8) {
    double ratio[256];
    for (int v = 0; v < 256; ++v) ratio[v] = ContrastRatio(&pal8[3 * v], &pal8[3 * (255 - v)]);
    BandContrast band;
    const uint32_t end = qv7::kTextWindowStart + qv7::kTextWindowBytes;
    for (uint32_t i = qv7::kTextWindowStart; i < end; ++i) {
        const double r = ratio[pixels[i]];
        ++band.pixels;
        band.belowPoor += r < kTextContrastPoor;
        band.belowAim += r < kTextContrastAim;
        band.least = std::min(band.least, r);
    }
    return band;
}

namespace {

std::string Ratio(double r) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f:1", std::floor(r * 10) / 10);
    return text;
}

std::string Share(uint64_t part, uint64_t whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f%%", whole == 0 ? 0.0 : 100.0 * part / whole);
    return text;
}

}  // namespace

std::string DescribeTextBand(const BandContrast& band) {
    std::string text = "over rows " + std::to_string(qv7::kTextWindowTop) + " to " +
                       std::to_string(qv7::kTextWindowTop + qv7::kTextWindowRows - 1) +
                       " of the background, text contrasts " + Ratio(band.least) +
                       " or more with what is beneath it";
    if (band.belowAim > 0) {
        text += "; " + Share(band.belowAim, band.pixels) + " of the pixels below " +
                Ratio(kTextContrastAim) + ", " + Share(band.belowPoor, band.pixels) + " below " +
                Ratio(kTextContrastPoor);
    }
    return text;
}

std::string TextBandFix(const BandContrast& band) {
    return Share(band.belowPoor, band.pixels) + " of the text band's pixels (rows " +
           std::to_string(qv7::kTextWindowTop) + " to " +
           std::to_string(qv7::kTextWindowTop + qv7::kTextWindowRows - 1) +
           ") show text that contrasts less than " + Ratio(kTextContrastPoor) +
           " with the background: text over entry v shows entry 255 - v. Give each entry v " +
           "used there a contrasting entry 255 - v, or give the background as a true-colour " +
           "picture and let qv7pack build make its palette";
}

std::optional<TextColour> ParseTextColour(const std::string& text) {
    TextColour colour;
    if (text == "auto") return colour;
    if (text == "none") {
        colour.mode = TextColour::kNone;
        return colour;
    }
    colour.mode = TextColour::kFixed;
    if (text == "white") {
        std::copy_n(kWhite, 3, colour.rgb);
        return colour;
    }
    // The mode is already fixed here, and the components start at zero, which is black.
    if (text == "black") return colour;
    unsigned r = 0, g = 0, b = 0;
    char tail = 0;
    // The result must be exactly 3: fewer means a pair was not hexadecimal, and 4 means that a
    // character was left over for `tail`.
    if (text.size() != 6 || std::sscanf(text.c_str(), "%2x%2x%2x%c", &r, &g, &b, &tail) != 3) {
        return std::nullopt;
    }
    colour.rgb[0] = uint8_t(r), colour.rgb[1] = uint8_t(g), colour.rgb[2] = uint8_t(b);
    return colour;
}

int MakeTextEntries(uint8_t* pal8, const bool used[128], const TextColour& colour) {
    int changed = 0;
    for (int v = 0; v < 128; ++v) {
        uint8_t* back = &pal8[3 * v];
        uint8_t* text = &pal8[3 * (255 - v)];
        if (colour.mode == TextColour::kFixed) {
            for (int c = 0; c < 3; ++c) text[c] = Shown(colour.rgb[c]);
            if (!used[v] || ContrastRatio(back, text) >= kTextContrastAim) continue;
            // The background gives way: away from the text's lightness.
            const uint8_t* away = Luminance(text) > 0.18 ? kBlack : kWhite;
            const Rgb8 moved = MoveUntil(back, away, text, kTextContrastAim);
            std::copy_n(moved.data(), 3, back);
            ++changed;
            continue;
        }
        const uint8_t* towards =
            ContrastRatio(back, kWhite) >= ContrastRatio(back, kBlack) ? kWhite : kBlack;
        const Rgb8 made = MoveUntil(back, towards, back, kAutoContrast);
        std::copy_n(made.data(), 3, text);
    }
    return changed;
}

}  // namespace qv7pack
