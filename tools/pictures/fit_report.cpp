// The two halves drawn into one RGB picture, then the boxes over them.
#include "tools/pictures/fit_report.h"

#include "tools/pictures/contrast.h"
#include "tools/pictures/png_io.h"

namespace qv7pack {

// Copies the two pictures pixel by pixel into one RGB buffer, draws the box outlines last so that
// no pixel covers them, and has EncodeRgbPng turn the buffer into the file's bytes. `stored` must
// have the same size as `source`, because one pixel index serves both.
std::vector<uint8_t> FitReportPng(const Picture& source, const Indexed& stored,
                                  const std::vector<Box>& gaveWay, const std::string& path) {
    const int w = source.width, h = source.height, across = 2 * w;
    std::vector<uint8_t> rgb(size_t(across) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            const std::array<uint8_t, 3> left = PixelColour(source, i);
            uint8_t* l = &rgb[(size_t(y) * across + x) * 3];
            // The matching pixel of the right half lies w pixels further along the same row: at w
            // = 320, column 5 pairs with column 325.
            uint8_t* r = l + size_t(w) * 3;
            const uint8_t index = stored.pixels[i];
            for (int c = 0; c < 3; ++c) {
                l[c] = left[c];
                r[c] = index == 0 ? 255 : Shown(stored.pal8[3 * size_t(index) + c]);
            }
        }
    }
    auto mark = [&](int x, int y) {
        for (int half = 0; half < 2; ++half) {
            uint8_t* p = &rgb[(size_t(y) * across + x + half * w) * 3];
            p[0] = 255, p[1] = 0, p[2] = 255;
        }
    };
    for (const Box& b : gaveWay) {
        // Box sides are inclusive, so both loops reach the corners.
        for (int x = b.left; x <= b.right; ++x) mark(x, b.top), mark(x, b.bottom);
        for (int y = b.top; y <= b.bottom; ++y) mark(b.left, y), mark(b.right, y);
    }
    return EncodeRgbPng(rgb.data(), across, h, path);
}

}  // namespace qv7pack
