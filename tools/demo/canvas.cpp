// Drawing into indexed pictures and masks.
#include "tools/demo/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace demo {

// Writes boxes, polygons and text straight into pixel arrays, each clipped in its own way. FillBox
// trims its corners first because At has no bounds check, so a box wholly outside draws nothing.
// FillPolygon limits its spans to the mask, and DrawText leaves clipping to Put.
void FillBox(Canvas& c, int x0, int y0, int x1, int y1, uint8_t v) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, c.width);
    y1 = std::min(y1, c.height);
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            c.At(x, y) = v;
        }
    }
}

// Scanline fill: on each row, the crossings of the row's centre line with the edges, paired.
void FillPolygon(Mask& m, const Polygon& poly, bool on) {
    size_t n = poly.size();
    std::vector<float> xs;
    for (int y = 0; y < m.height; y++) {
        float cy = y + 0.5f;
        xs.clear();
        for (size_t i = 0; i < n; i++) {
            Point a = poly[i];
            Point b = poly[(i + 1) % n];
            // An edge counts when just one of its ends lies at or above the centre line. An
            // outline passing through a vertex is thus counted once, and a horizontal edge, which
            // would divide by zero below, is skipped.
            if ((a.y <= cy) == (b.y <= cy)) {
                continue;
            }
            xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Pixel x is covered when its centre x + 0.5 lies in [xs[i], xs[i+1]).
            int x0 = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5f)));
            int x1 = std::min(m.width, static_cast<int>(std::ceil(xs[i + 1] - 0.5f)));
            for (int x = x0; x < x1; x++) {
                m.bits[y * m.width + x] = on ? 1 : 0;
            }
        }
    }
}

void DrawText(Canvas& c, const ConsoleFont& font, int x, int y, const char* text, int scale,
              uint8_t v) {
    for (int i = 0; text[i]; i++) {
        // The cast keeps codes above 127 from becoming negative offsets: \xfe gives 254 * 16 =
        // 4064.
        const uint8_t* g = &font.glyphs[static_cast<uint8_t>(text[i]) * 16];
        for (int r = 0; r < 16 * scale; r++) {
            for (int col = 0; col < 8 * scale; col++) {
                if (g[r / scale] & (0x80 >> (col / scale))) {
                    c.Put(x + i * 8 * scale + col, y + r, v);
                }
            }
        }
    }
}

int TextWidth(const char* text, int scale) {
    return static_cast<int>(std::strlen(text)) * 8 * scale;
}

}  // namespace demo
