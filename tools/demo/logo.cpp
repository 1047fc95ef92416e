// The logo alphabet: each letter is a list of polygons on a grid ten units tall (strokes two
// units wide, corners cut), each either added to the letter or cut out of it, in order.
#include "tools/demo/logo.h"

#include <algorithm>
#include <cstring>

namespace demo {

namespace {

struct Shape {
    bool add;
    Polygon outline;  // in units
};

struct Letter {
    char name;
    float width;  // in units
    std::vector<Shape> shapes;
};

// A box x0..x1, y0..y1 with its corners cut by tl, tr, br, bl units.
Polygon Cut(float x0, float y0, float x1, float y1, float tl, float tr, float br, float bl) {
    return {{x0 + tl, y0}, {x1 - tr, y0}, {x1, y0 + tr}, {x1, y1 - br},
            {x1 - br, y1}, {x0 + bl, y1}, {x0, y1 - bl}, {x0, y0 + tl}};
}
Polygon Box(float x0, float y0, float x1, float y1) {
    return Cut(x0, y0, x1, y1, 0, 0, 0, 0);
}

// The letters of the logo alphabet.
const std::vector<Letter>& Alphabet() {
    static const std::vector<Letter> letters = {
        {'A',
         8,
         {{true, Cut(0, 0, 8, 10, 2.5f, 2.5f, 0, 0)},
          {false, Cut(2, 2, 6, 4.2f, 1, 1, 0, 0)},
          {false, Box(2, 6.2f, 6, 10)}}},
        {'E',
         7,
         {{true, Cut(0, 0, 7, 10, 2.5f, 0, 0, 2.5f)},
          {false, Box(2, 2, 7, 4)},
          {false, Box(2, 6, 7, 8)},
          {false, Box(5.5f, 4, 7, 6)}}},
        {'F',
         7,
         {{true, Cut(0, 0, 7, 2, 2, 0, 0, 0)},
          {true, Box(0, 1, 2, 10)},
          {true, Box(0, 4.2f, 5.5f, 6.2f)}}},
        {'I', 4, {{true, Box(0, 0, 4, 2)}, {true, Box(1, 0, 3, 10)}, {true, Box(0, 8, 4, 10)}}},
        {'M',
         10,
         {{true, Cut(0, 0, 10, 10, 2.5f, 2.5f, 0, 0)},
          {false, Box(2, 2, 4, 10)},
          {false, Box(6, 2, 8, 10)}}},
        {'N',
         8,
         {{true, Box(0, 0, 2, 10)},
          {true, Box(6, 0, 8, 10)},
          {true, {{0, 0}, {2.6f, 0}, {8, 10}, {5.4f, 10}}}}},
        {'O',
         8,
         {{true, Cut(0, 0, 8, 10, 2.5f, 2.5f, 2.5f, 2.5f)}, {false, Cut(2, 2, 6, 8, 1, 1, 1, 1)}}},
        {'Q',
         8,
         {{true, Cut(0, 0, 8, 10, 2.5f, 2.5f, 2.5f, 2.5f)},
          {false, Cut(2, 2, 6, 8, 1, 1, 1, 1)},
          {true, {{3.9f, 5.9f}, {6, 5.9f}, {9.6f, 10.4f}, {7.5f, 10.4f}}}}},
        {'T', 8, {{true, Box(0, 0, 8, 2)}, {true, Box(3, 0, 5, 10)}}},
        {'U',
         8,
         {{true, Cut(0, 0, 8, 10, 0, 0, 2.5f, 2.5f)}, {false, Cut(2, -1, 6, 8, 0, 0, 1, 1)}}},
        {'V',
         8,
         {{true, {{0, 0}, {2.1f, 0}, {4, 7.2f}, {5.9f, 0}, {8, 0}, {5.1f, 10}, {2.9f, 10}}}}},
        {' ', 3, {}},
    };
    return letters;
}

// The letter named `c`, or null when the alphabet lacks it.
const Letter* Find(char c) {
    for (const Letter& l : Alphabet()) {
        if (l.name == c) {
            return &l;
        }
    }
    return nullptr;
}

const float kGap = 1.4f;  // units between letters

// The chrome shading of row y of a logo drawn at `top` with `height`: whether the row lies
// below the middle line (the ground) or above it (the sky), and which of `steps` shades it takes.
struct ChromeShade {
    bool lower;
    int step;  // 0 at the top of its half to steps - 1 at the bottom
};

ChromeShade ChromeAt(int y, int top, float height, int steps) {
    int mid = top + static_cast<int>(height * 0.52f);
    int bottom = top + static_cast<int>(height);
    bool lower = y >= mid;
    int step = lower ? (steps - 1) * (y - mid) / std::max(1, bottom - mid)
                     : (steps - 1) * (y - top) / std::max(1, mid - top);
    return {lower, std::clamp(step, 0, steps - 1)};
}

}  // namespace

float LogoWidth(const char* text, float height) {
    float unit = height / 10;
    float w = 0;
    for (size_t i = 0; text[i]; i++) {
        const Letter* l = Find(text[i]);
        if (!l) {
            return -1;
        }
        w += l->width * unit + (text[i + 1] ? kGap * unit : 0);
    }
    return w;
}

int MaskLogo(Mask& m, float x, float y, const char* text, float height, float slant) {
    float unit = height / 10;
    float pen = x;
    for (size_t i = 0; text[i]; i++) {
        const Letter* l = Find(text[i]);
        if (!l) {
            return -1;
        }
        // Each letter is drawn into its own mask so that its cuts do not bite its neighbours.
        Mask own(m.width, m.height);
        for (const Shape& s : l->shapes) {
            Polygon p;
            for (Point u : s.outline) {
                float py = y + u.y * unit;
                p.push_back({pen + u.x * unit + (y + height - py) * slant, py});
            }
            FillPolygon(own, p, s.add);
        }
        for (size_t k = 0; k < own.bits.size(); k++) {
            m.bits[k] |= own.bits[k];
        }
        pen += l->width * unit + kGap * unit;
    }
    return static_cast<int>(pen - kGap * unit - x + 0.5f);
}

void RampChrome(Palette6& p, const Chrome& chrome) {
    Ramp(p, chrome.top, chrome.top + chrome.steps - 1, Rgb(0.10f, 0.25f, 0.70f), Rgb(1, 1, 1));
    Ramp(p, chrome.bottom, chrome.bottom + chrome.steps - 1, Rgb(0.30f, 0.12f, 0.05f),
         Rgb(1.0f, 0.85f, 0.35f));
}

void PaintChrome(Canvas& c, const Mask& m, int top, float height, const Chrome& chrome) {
    PaintMask(c, m, 0, 0, [&](int y) {
        ChromeShade shade = ChromeAt(y, top, height, chrome.steps);
        return static_cast<uint8_t>((shade.lower ? chrome.bottom : chrome.top) + shade.step);
    });
}

}  // namespace demo
