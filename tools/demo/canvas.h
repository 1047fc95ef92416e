// An 8-bit indexed picture with the few drawing operations the demo pictures need: boxes,
// filled polygons, masks and console-font text.
#pragma once

#include <cstdint>
#include <vector>

namespace demo {

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // row-major palette indices

    Canvas(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(w * h, fill) {}
    uint8_t& At(int x, int y) { return pixels[y * width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void Put(int x, int y, uint8_t v) {
        if (Inside(x, y)) {
            At(x, y) = v;
        }
    }
};

// A point of a polygon outline, in pixels (fractions allowed).
struct Point {
    float x;
    float y;
};
using Polygon = std::vector<Point>;

// One bit per pixel: what a shape covers.
struct Mask {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits;  // 0 or 1

    Mask(int w, int h) : width(w), height(h), bits(w * h, 0) {}
};

// Fills the rectangle x0 <= x < x1, y0 <= y < y1 (clipped).
void FillBox(Canvas& c, int x0, int y0, int x1, int y1, uint8_t v);

// Sets (on = true) or clears the pixels whose centres lie inside the polygon (even-odd rule).
void FillPolygon(Mask& m, const Polygon& poly, bool on);

// Paints colour `colourOfRow(y)` wherever the mask is set, shifted by (dx, dy).
template <typename RowColour>
void PaintMask(Canvas& c, const Mask& m, int dx, int dy, RowColour colourOfRow) {
    for (int y = 0; y < m.height; y++) {
        for (int x = 0; x < m.width; x++) {
            if (m.bits[y * m.width + x]) {
                c.Put(x + dx, y + dy, colourOfRow(y + dy));
            }
        }
    }
}

// The 256 glyphs of an 8x16 console font, 16 row bytes each, bit 7 leftmost.
struct ConsoleFont {
    std::vector<uint8_t> glyphs;  // 4,096 bytes
};

// Draws `text` (CP437 bytes) with glyph cells of 8*scale by 16*scale pixels, top left at (x, y).
void DrawText(Canvas& c, const ConsoleFont& font, int x, int y, const char* text, int scale,
              uint8_t v);
// The width in pixels of `text` drawn at `scale`.
int TextWidth(const char* text, int scale);

}  // namespace demo
