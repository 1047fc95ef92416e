// How well the info text reads over the background, as a reader sees it: in letters, not
// pixels. A character cell reads when its glyph's pixels (which show entry 255 - v over entry
// v) and the background pixels around them are apart by 4.5:1, the WCAG ratio of the colours
// as the DAC shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv7pack {

// The share of the first screen's cells that must read.
constexpr double kLegibleShareAim = 0.95;

// A character cell of the viewer's first screen.
struct Cell {
    uint8_t line;
    uint8_t column;
};

// The character cells of the viewer's first screen (23 lines of 78 characters) that hold
// glyph pixels, how many of them read, and which do not.
struct Legibility {
    uint32_t cells = 0;
    uint32_t legible = 0;
    std::vector<Cell> unreadable;
    bool representative = false;  // measured with full lines of text, not the info text
    double share() const { return cells == 0 ? 1.0 : double(legible) / cells; }
};

// The first screen of the text `info` (the bytes of an info text file; when empty, lines of
// letters filling the screen stand for it) drawn with `font` (4,096 bytes) over the background
// `pixels` (640x480) with its palette `pal8` (768 bytes, 8-bit components).
Legibility MeasureLegibility(const uint8_t* pixels, const uint8_t* pal8, const uint8_t* font,
                             const std::vector<uint8_t>& info);

// "N.N% of the first screen's N character cells read (...)", for build and check.
std::string DescribeLegibility(const Legibility& legibility);
// What to do when the share is below kLegibleShareAim.
std::string LegibilityFix(const Legibility& legibility);

}  // namespace qv7pack
