// The title: a sunset sky with stars, the chrome logo, a tagline, a bevelled frame around the
// animation window, the party's facts at the left, and a striped sun over a neon floor.
// Everything is flat colour in horizontal bands so that it stays small in PCX form.
#include "tools/demo/title.h"

#include <cmath>

#include "format/data_format.h"
#include "tools/demo/logo.h"

namespace demo::title {

namespace {

const int kW = qv7::kScreenWidth, kH = qv7::kScreenHeight;
const int kHorizon = 400;
// The animation window (ends exclusive), which the frames cover; the bevel lies around it.
const int kWinX0 = qv7::kAnimationX, kWinY0 = qv7::kAnimationY;
const int kWinX1 = kWinX0 + qv7::kFrameWidth, kWinY1 = kWinY0 + qv7::kFrameHeight;

// Sky colour of row y, above the horizon.
uint8_t SkyRow(int y) {
    return static_cast<uint8_t>(kSky + y * kSkyCount / kHorizon);
}

// The sky in bands from night blue to magenta, with stars.
void DrawSky(Canvas& c) {
    for (int y = 0; y < kHorizon; y++) {
        FillBox(c, 0, y, kW, y + 1, SkyRow(y));
    }
    // A fixed scatter of stars in the upper sky.
    uint32_t seed = 7;
    for (int i = 0; i < 50; i++) {
        seed = seed * 1103515245u + 12345u;
        int x = (seed >> 8) % kW;
        seed = seed * 1103515245u + 12345u;
        int y = (seed >> 8) % 250;
        c.Put(x, y, (i % 3) ? kDim : kWhite);
    }
}

// A sun sinking into the horizon, cut by widening horizontal gaps in its lower part.
void DrawSun(Canvas& c, int cx, int r) {
    int top = kHorizon - r;
    for (int y = top; y < kHorizon; y++) {
        float t = float(y - top) / r;
        // Gaps: start at 55% of the way down, get thicker towards the horizon.
        if (t > 0.55f) {
            int band = (y - top - int(r * 0.55f)) % 14;
            int gap = 2 + int((t - 0.55f) * 16);
            if (band < gap) {
                continue;
            }
        }
        float dy = y + 0.5f - kHorizon;  // the sun's centre lies on the horizon
        float half = std::sqrt(std::max(0.0f, float(r) * r - dy * dy));
        int x0 = int(cx - half + 0.5f), x1 = int(cx + half + 0.5f);
        FillBox(c, x0, y, x1, y + 1, static_cast<uint8_t>(kSun + int(t * (kSunCount - 1))));
    }
}

// Floor lines fade towards the horizon.
uint8_t GridColour(int y) {
    int far = (kGridCount - 1) - (kGridCount - 1) * (y - kHorizon) / (kH - kHorizon);
    return static_cast<uint8_t>(kGrid + far);
}

// The floor: dark bands with horizontal lines closing up towards the horizon and lines that
// run to a vanishing point.
void DrawFloor(Canvas& c) {
    for (int y = kHorizon; y < kH; y++) {
        FillBox(c, 0, y, kW, y + 1,
                static_cast<uint8_t>(kFloor + (kFloorCount - 1) * (kH - 1 - y) / (kH - kHorizon)));
    }
    const float vx = 320;
    // Lines to the vanishing point start a little below the horizon, where they would blur.
    for (int k = -5; k <= 5; k++) {
        for (int y = kHorizon + 6; y < kH; y++) {
            float x = vx + k * 150.0f * (y - kHorizon) / (kH - kHorizon);
            c.Put(int(x), y, GridColour(y));
        }
    }
    for (int i = 0;; i++) {
        int y = kHorizon + int(1.5f * i * i) + (i ? 1 : 0);
        if (y >= kH) {
            break;
        }
        FillBox(c, 0, y, kW, y + 1, GridColour(y));
    }
}

// A bevelled frame of eight pixels around the animation window.
void DrawWindowFrame(Canvas& c) {
    const int b = 8;
    FillBox(c, kWinX0 - b, kWinY0 - b, kWinX1 + b, kWinY1 + b, kBevelDeep);
    FillBox(c, kWinX0 - b + 1, kWinY0 - b + 1, kWinX1 + b - 1, kWinY1 + b - 1, kBevelMid);
    // Light on the top and left, dark on the bottom and right.
    FillBox(c, kWinX0 - b + 1, kWinY0 - b + 1, kWinX1 + b - 1, kWinY0 - b + 4, kBevelLight);
    FillBox(c, kWinX0 - b + 1, kWinY0 - b + 1, kWinX0 - b + 4, kWinY1 + b - 1, kBevelLight);
    FillBox(c, kWinX0 - b + 1, kWinY1 + b - 4, kWinX1 + b - 1, kWinY1 + b - 1, kBevelDark);
    FillBox(c, kWinX1 + b - 4, kWinY0 - b + 1, kWinX1 + b - 1, kWinY1 + b - 1, kBevelDark);
    FillBox(c, kWinX0 - 2, kWinY0 - 2, kWinX1 + 2, kWinY1 + 2, kBevelDeep);
    FillBox(c, kWinX0, kWinY0, kWinX1, kWinY1, kWindow);
}

// The chrome logo, centred, with its shadow.
void DrawLogo(Canvas& c, const char* text, int top, float height) {
    const float slant = 0.22f;
    float w = LogoWidth(text, height) + height * slant;
    Mask m(kW, kH);
    MaskLogo(m, (kW - w) / 2, float(top), text, height, slant);
    PaintMask(c, m, 5, 5, [](int) { return static_cast<uint8_t>(kShadow); });
    PaintChrome(c, m, top, height, {kChromeTop, kChromeBottom, kChromeCount});
}

// Console-font text centred on the picture.
void Centred(Canvas& c, const ConsoleFont& f, int y, const char* s, int scale, int v) {
    DrawText(c, f, (kW - TextWidth(s, scale)) / 2, y, s, scale, static_cast<uint8_t>(v));
}

}  // namespace

Palette6 Palette() {
    Palette6 p{};
    p[0] = Rgb(1, 1, 1);
    // Sky: night blue at the top through violet to a hot magenta at the horizon.
    const int half = kSkyCount / 2;
    Ramp(p, kSky, kSky + half - 1, Rgb(0.01f, 0.01f, 0.07f), Rgb(0.13f, 0.04f, 0.27f));
    Ramp(p, kSky + half, kSky + kSkyCount - 1, Rgb(0.14f, 0.04f, 0.28f), Rgb(0.55f, 0.10f, 0.45f));
    RampChrome(p, {kChromeTop, kChromeBottom, kChromeCount});
    p[kShadow] = Rgb(0.02f, 0.0f, 0.05f);
    p[kBevelLight] = Rgb(0.85f, 0.88f, 1.0f);
    p[kBevelMid] = Rgb(0.45f, 0.48f, 0.62f);
    p[kBevelDark] = Rgb(0.18f, 0.19f, 0.30f);
    p[kBevelDeep] = Rgb(0.03f, 0.03f, 0.08f);
    p[kWindow] = Rgb(0.0f, 0.0f, 0.03f);
    p[kWhite] = Rgb(0.95f, 0.95f, 1.0f);
    p[kCyan] = Rgb(0.35f, 0.95f, 1.0f);
    p[kYellow] = Rgb(1.0f, 0.90f, 0.30f);
    p[kPink] = Rgb(1.0f, 0.35f, 0.75f);
    p[kDim] = Rgb(0.55f, 0.55f, 0.75f);
    Ramp(p, kSun, kSun + kSunCount / 2 - 1, Rgb(1.0f, 0.97f, 0.55f), Rgb(1.0f, 0.60f, 0.20f));
    Ramp(p, kSun + kSunCount / 2, kSun + kSunCount - 1, Rgb(1.0f, 0.55f, 0.22f),
         Rgb(0.95f, 0.15f, 0.55f));
    Ramp(p, kGrid, kGrid + kGridCount - 1, Rgb(1.0f, 0.40f, 0.95f), Rgb(0.45f, 0.12f, 0.50f));
    Ramp(p, kFloor, kFloor + kFloorCount - 1, Rgb(0.08f, 0.01f, 0.12f), Rgb(0.02f, 0.0f, 0.04f));
    Ramp(p, kCore, kCore + kCoreCount - 1, Rgb(0.25f, 0.05f, 0.35f), Rgb(1.0f, 0.95f, 1.0f));
    // Tunnel tiles: magenta and cyan, each from almost black (far) to full (near).
    Ramp(p, kTunnelA, kTunnelA + kTunnelCount - 1, Rgb(0.02f, 0.0f, 0.04f), Rgb(1.0f, 0.25f, 0.8f));
    Ramp(p, kTunnelB, kTunnelB + kTunnelCount - 1, Rgb(0.0f, 0.02f, 0.05f), Rgb(0.3f, 0.9f, 1.0f));
    return p;
}

Canvas Draw(const ConsoleFont& font) {
    Canvas c(kW, kH, kSky);
    DrawSky(c);
    DrawSun(c, 150, 100);
    DrawFloor(c);
    DrawLogo(c, "QUANTUM VII", 20, 60);
    Centred(c, font, 100, "THE SEVENTH QUANTUM LEAP", 1, kCyan);
    DrawWindowFrame(c);
    DrawText(c, font, 24, 140, "DEMO PARTY", 2, kPink);
    DrawText(c, font, 24, 176, "27-30 JUNE 1996", 1, kYellow);
    DrawText(c, font, 24, 196, "KETTLEBROOK HALL", 1, kWhite);
    DrawText(c, font, 24, 214, "NORDHAVN", 1, kWhite);
    DrawText(c, font, 24, 240, "DEMO INTRO MUSIC GFX", 1, kCyan);
    DrawText(c, font, 420, 455, "PRESS ANY KEY", 1, kWhite);
    return c;
}

}  // namespace demo::title
