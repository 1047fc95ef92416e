// How readable the info text is: the viewer shows a text pixel over background entry v in
// entry 255 - v, so each pair of entries must contrast. Contrast is the WCAG ratio of the
// colours as the DAC shows them (6 bits a component), 1:1 to 21:1.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qv7pack {

// The text band of a 640x480 picture (the rows the info text shows through) measured against
// its palette `pal8` (8-bit components, as a PCX file stores them): how many of its pixels
// pair with an entry below the contrast the tool aims at (4.5:1) and below the least at which
// text still reads (3:1).
struct BandContrast {
    uint64_t pixels = 0;
    uint64_t belowPoor = 0;
    uint64_t belowAim = 0;
    double least = 21;
};
BandContrast MeasureTextBand(const uint8_t* pixels, const uint8_t* pal8);

// The band's contrast in words: "over rows 100 to 469 of the background, text contrasts 2.9:1 or
// more with what is beneath it; 1.2% of the pixels below 4.5:1, 0.3% below 3:1".
std::string DescribeTextBand(const BandContrast& band);
// What is wrong where some pixels are below 3:1, and the fix.
std::string TextBandFix(const BandContrast& band);

// What `build` gives entries 128 to 255 of a background it quantises.
struct TextColour {
    enum Mode { kAuto, kFixed, kNone } mode = kAuto;
    uint8_t rgb[3] = {0, 0, 0};
};

// Parses auto, white, black, none or RRGGBB (hexadecimal); nothing for anything else.
std::optional<TextColour> ParseTextColour(const std::string& text);

// For a picture that uses only entries 0 to 127 of `pal8`: gives each entry 255 - v a text
// colour for entry v. Auto: v's own hue, lightened or darkened until it contrasts 7:1, or
// white or black where that cannot be had. Fixed: the one colour, and each entry v used in
// `used` that would contrast less than 4.5:1 with it darkened or lightened until it does. Returns
// how many entries v were changed so.
int MakeTextEntries(uint8_t* pal8, const bool used[128], const TextColour& colour);

}  // namespace qv7pack
