// The background: a header with the logo, a dark plasma with a faint emblem where the text
// scrolls, and a thin footer. The text window uses only the dark half of the palette.
#include "tools/demo/background.h"

#include <algorithm>
#include <cmath>

#include "format/data_format.h"
#include "tools/demo/logo.h"

namespace demo::background {

namespace {

const int kW = qv7::kScreenWidth, kH = qv7::kScreenHeight;

// The dark colour at s (0..1): night blue to deep violet to dark teal.
Colour6 DarkAt(float s) {
    Colour6 a = Rgb(0.01f, 0.01f, 0.05f), b = Rgb(0.09f, 0.04f, 0.22f);
    Colour6 c = Rgb(0.05f, 0.16f, 0.22f);
    return s < 0.6f ? Mix(a, b, s / 0.6f) : Mix(b, c, (s - 0.6f) / 0.4f);
}

// Smooth dark plasma, 0..1.
float Plasma(float x, float y) {
    float v = std::sin(x / 61) + std::sin(y / 43) + std::sin((x + y) / 87) +
              std::sin(std::hypot(x - 470, y - 260) / 33);
    return (v + 4) / 8;
}

// The dark entry of shade s (0..1, clamped).
uint8_t DarkIndex(float s) {
    return static_cast<uint8_t>(kDark +
                                std::clamp(int(s * (kDarkCount - 1) + 0.5f), 0, kDarkCount - 1));
}

// How strongly (0..1) the faint atom emblem covers (x, y): three tilted orbits and a nucleus.
float Atom(float x, float y) {
    const float cx = 470, cy = 290, rx = 150, ry = 46, ring = 3.0f;
    float best = std::hypot(x - cx, y - cy) < 28 ? 1.0f : 0.0f;
    for (int o = 0; o < 3; o++) {
        float tilt = o * 3.14159265f / 3;
        float ex = (x - cx) * std::cos(tilt) + (y - cy) * std::sin(tilt);
        float ey = -(x - cx) * std::sin(tilt) + (y - cy) * std::cos(tilt);
        float f = std::hypot(ex / rx, ey / ry);
        // Distance to the ellipse, to first order: |f - 1| over the length of f's gradient.
        float grad = std::hypot(ex / (rx * rx), ey / (ry * ry)) / std::max(f, 1e-3f);
        float d = std::fabs(f - 1) / std::max(grad, 1e-6f);
        best = std::max(best, std::clamp(1 - (d - ring) / 1.5f, 0.0f, 1.0f));
    }
    return best;
}

}  // namespace

Palette6 Palette() {
    Palette6 p{};
    p[0] = Rgb(0, 0, 0);
    p[255] = Rgb(1, 1, 1);
    for (int i = 0; i < kDarkCount; i++) {
        float s = float(i) / (kDarkCount - 1);
        p[kDark + i] = DarkAt(s);
        // Text over it: warm white over the blue, cooler white over the violet and teal.
        Colour6 tint = Mix(Rgb(1.0f, 0.86f, 0.55f), Rgb(0.65f, 1.0f, 0.95f), s);
        p[255 - (kDark + i)] = Mix(Rgb(1, 1, 1), tint, 0.45f);
    }
    RampChrome(p, {kChromeTop, kChromeBottom, kChromeCount});
    p[kNeon] = Rgb(0.35f, 0.95f, 1.0f);
    p[kPink] = Rgb(1.0f, 0.35f, 0.75f);
    p[kShadow] = Rgb(0.0f, 0.0f, 0.02f);
    p[kPale] = Rgb(0.75f, 0.75f, 0.90f);
    return p;
}

Canvas Draw(const ConsoleFont& font) {
    Canvas c(kW, kH, kDark);
    // The text window: a slow plasma, darker at the left where the lines begin, faint graph
    // lines, and the emblem at the right.
    for (int y = kTextTop; y < kTextBottom; y++) {
        for (int x = 0; x < kW; x++) {
            float s = 0.08f + 0.34f * Plasma(float(x), float(y)) * (0.5f + 0.5f * x / kW);
            if (x % 40 == 20 || y % 40 == 0) {
                s += 0.07f;
            }
            s += 0.22f * Atom(float(x), float(y));
            c.At(x, y) = DarkIndex(s);
        }
    }
    // Header: a dark band, the logo, the party's facts and a neon line.
    for (int y = 0; y < kTextTop; y++) {
        FillBox(c, 0, y, kW, y + 1, DarkIndex(0.05f + 0.25f * y / kTextTop));
    }
    Mask logo(kW, kH);
    const int top = 14;
    const float height = 44;
    MaskLogo(logo, 16, top, "QUANTUM VII", height, 0.22f);
    PaintMask(c, logo, 4, 4, [](int) { return static_cast<uint8_t>(kShadow); });
    PaintChrome(c, logo, top, height, {kChromeTop, kChromeBottom, kChromeCount});
    Mask info(kW, kH);
    MaskLogo(info, 470, top, "INFO", height, 0.22f);
    PaintMask(c, info, 4, 4, [](int) { return static_cast<uint8_t>(kShadow); });
    PaintMask(c, info, 0, 0, [](int) { return static_cast<uint8_t>(kPink); });
    DrawText(c, font, 18, 68, "27-30 JUNE 1996 \xfe KETTLEBROOK HALL \xfe NORDHAVN", 1, kPale);
    DrawText(c, font, 470, 68, "\x18\x19 PGUP PGDN  ESC", 1, kNeon);
    FillBox(c, 0, 93, kW, 95, kNeon);
    FillBox(c, 0, 95, kW, 96, kPink);
    // Footer: the same lines, mirrored.
    for (int y = kTextBottom; y < kH; y++) {
        FillBox(c, 0, y, kW, y + 1, DarkIndex(0.05f));
    }
    FillBox(c, 0, 473, kW, 474, kPink);
    FillBox(c, 0, 474, kW, 476, kNeon);
    return c;
}

}  // namespace demo::background
