// The first screen drawn as the viewer draws it, each line into a bitmap of the window's rows,
// and each cell's glyph and background luminances compared.
#include "tools/qv7pack/text/legibility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "format/data_format.h"
#include "tools/pictures/contrast.h"
#include "tools/qv7pack/text/infotext.h"

namespace qv7pack {

namespace {

// Lines of letters, digits and signs, each filling the 78 columns, that stand for a text.
std::vector<uint8_t> RepresentativeText() {
    // The text is 161 characters, longer than a line, so the lines built from it below differ from
    // each other.
    const std::string words =
        "Party place opens on Friday at 18:00, entry 15 EUR. Bring your own computer, a "
        "power strip and 2 m of cable! Compos: demo, 4k intro, music, graphics (all ages). ";
    std::vector<uint8_t> text;
    // Runs one line past the window's last full one, as the drawing loop in MeasureLegibility
    // does.
    for (int line = 0; line <= qv7::kTextWindowRows / 16; ++line) {
        for (int i = 0; i < qv7::kLineChars; ++i) {
            text.push_back(uint8_t(words[(size_t(line) * 37 + size_t(i)) % words.size()]));
        }
        // DrawnString drops the byte before the line feed; without this one the line's last
        // character would be lost.
        text.push_back('\r');
        text.push_back('\n');
    }
    return text;
}

}  // namespace

// Works in two passes: the text is first drawn as ones into a bitmap, then each cell's pixels are
// sorted by it into glyph and background and their luminance ranges compared.
Legibility MeasureLegibility(const uint8_t* pixels, const uint8_t* pal8, const uint8_t* font,
                             const std::vector<uint8_t>& info) {
    Legibility result;
    result.representative = info.empty();
    const std::vector<uint8_t> text = result.representative ? RepresentativeText() : info;
    // The window's bitmap rows at the first screen, drawn as the viewer draws its lines, with
    // one line more for pixels that run past the last column.
    constexpr int kLines = qv7::kTextWindowRows / 16;
    constexpr int kWidth = qv7::kScreenWidth;
    std::vector<uint8_t> bitmap(size_t(kLines + 2) * 16 * kWidth, 0);
    size_t start = 0;
    for (int line = 0; line <= kLines && start < text.size(); ++line) {
        const size_t end =
            size_t(std::find(text.begin() + long(start), text.end(), '\n') - text.begin());
        // Bytes after the last line feed are not drawn, so a text without any line feed leaves the
        // bitmap empty.
        if (end == text.size()) break;
        const std::string drawn = DrawnString(&text[start], end - start);
        for (size_t i = 0; i < drawn.size(); ++i) {
            const uint8_t* glyph = font + 16 * uint8_t(drawn[i]);
            const size_t x = size_t(qv7::kTextX) + 8 * i;
            for (int r = 0; r < 16; ++r) {
                for (int b = 0; b < 8; ++b) {
                    if ((glyph[r] >> b & 1) == 0) continue;
                    // Bit 7 lands on x + 1 and bit 0 on x + 8, the columns the measuring loop
                    // reads as c = 1 to 8. The bitmap is one run of bytes, so a pixel past column
                    // 639 goes on at the left of the next row, where it counts as a glyph pixel of
                    // the cell there.
                    const size_t at = size_t(16 * line + r) * kWidth + x + 8 - size_t(b);
                    if (at < bitmap.size()) bitmap[at] = 1;
                }
            }
        }
        start = end + 1;
    }
    double luminance[256];
    for (int v = 0; v < 256; ++v) luminance[v] = Luminance(&pal8[3 * v]);
    for (int line = 0; line < kLines; ++line) {
        for (int column = 0; column < qv7::kLineChars; ++column) {
            // The glyph's pixels show entry 255 - v, the others v; the cell reads when the two
            // sets of luminances lie apart by the ratio.
            double glyphLow = 2, glyphHigh = -1, backLow = 2, backHigh = -1;
            for (int r = 0; r < 16; ++r) {
                const int y = 16 * line + r;
                for (int c = 1; c <= 8; ++c) {
                    const int x = qv7::kTextX + 8 * column + c;
                    const uint8_t v = pixels[size_t(qv7::kTextWindowTop + y) * kWidth + size_t(x)];
                    if (bitmap[size_t(y) * kWidth + size_t(x)] != 0) {
                        const double l = luminance[255 - v];
                        glyphLow = std::min(glyphLow, l), glyphHigh = std::max(glyphHigh, l);
                    } else {
                        const double l = luminance[v];
                        backLow = std::min(backLow, l), backHigh = std::max(backHigh, l);
                    }
                }
            }
            // A high still at -1 means that no such pixel was met: a blank glyph or a completely
            // filled cell has nothing to compare, and is left out of the count.
            if (glyphHigh < 0 || backHigh < 0) continue;
            ++result.cells;
            // Only the nearest ends of the two ranges count, so one badly placed pixel can fail a
            // cell. Glyph luminances of 0.5 to 0.9 over 0.02 to 0.05 are compared as 0.5 against
            // 0.05; ranges that overlap or touch get 1.0, no contrast.
            const bool lighter = glyphLow > backHigh, darker = glyphHigh < backLow;
            const double apart = lighter  ? LuminanceRatio(glyphLow, backHigh)
                                 : darker ? LuminanceRatio(glyphHigh, backLow)
                                          : 1.0;
            if (apart >= kTextContrastAim) {
                ++result.legible;
            } else {
                // Cells are added line by line from the left, and both numbers stay small enough
                // for a byte.
                result.unreadable.push_back({uint8_t(line), uint8_t(column)});
            }
        }
    }
    return result;
}

namespace {

std::string Percent(double share) {
    char text[16];
    // Rounds down, so that a share just short of the aim is not shown as reaching it: 0.9496 gives
    // 94.9%, where rounding to nearest would print 95.0%.
    std::snprintf(text, sizeof text, "%.1f%%", std::floor(share * 1000) / 10);
    return text;
}

}  // namespace

std::string DescribeLegibility(const Legibility& legibility) {
    return Percent(legibility.share()) + " of the first screen's " +
           std::to_string(legibility.cells) + " character cells read (glyph and background " +
           "apart by 4.5:1), with the archive's font and " +
           (legibility.representative ? "full lines of text" : "the info text");
}

// Does not test the share itself; the wording holds only when the caller has found it below
// kLegibleShareAim.
std::string LegibilityFix(const Legibility& legibility) {
    return "only " + Percent(legibility.share()) + " of the first screen's character cells " +
           "read, fewer than " + Percent(kLegibleShareAim) + ": text over entry v shows entry " +
           "255 - v, and neighbouring entries give the letters other colours. Give the " +
           "background as a true-colour picture and let qv7pack build make its palette " +
           "(--text-colour auto: one text colour, the band's colours pushed away from it), or " +
           "give every entry v used in rows " + std::to_string(qv7::kTextWindowTop) + " to " +
           std::to_string(qv7::kTextWindowTop + qv7::kTextWindowRows - 1) +
           " one light (or dark) entry 255 - v and keep those entries dark (or light)";
}
}  // namespace qv7pack
