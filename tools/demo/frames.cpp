// Each pixel of the tunnel looks up a checkered tube by its angle and its inverse distance; the
// tube turns by two tiles and flies forward by two tiles per loop, so step 10 meets step 0.
// Electrons circle a glowing core once per loop.
#include "tools/demo/frames.h"

#include <algorithm>
#include <cmath>

#include "format/data_format.h"
#include "tools/demo/title.h"

namespace demo {

namespace {

const int kW = qv7::kFrameWidth, kH = qv7::kFrameHeight;
const float kPi = 3.14159265f;

// The tunnel's entry at (dx, dy) from the centre, at time t (0..1) of the loop.
uint8_t Tunnel(float dx, float dy, float t) {
    float r = std::sqrt(dx * dx + dy * dy);
    float a = std::atan2(dy, dx) / (2 * kPi);
    float v = 420.0f / (r + 1) + 2 * t;  // depth, in tiles
    float u = a * 16 + 0.5f * v + t;     // around, in tiles: the tube twists and turns
    int tile = (static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(v))) & 1;
    // Fog: far (small r) is dark. Tiles are dim with glowing seams about two pixels wide.
    float fog = std::pow(std::clamp((r - 12) / 150, 0.0f, 1.0f), 0.7f);
    float fv = v - std::floor(v), fu = u - std::floor(u);
    float seamV = std::min(fv, 1 - fv) * (r + 1) * (r + 1) / 420;  // in pixels
    float seamU = std::min(fu, 1 - fu) * 2 * kPi * r / 16;
    float glow = std::clamp(1 - std::min(seamV, seamU) / 2.5f, 0.0f, 1.0f);
    int shade = static_cast<int>(fog * (0.45f + 0.55f * glow) * (title::kTunnelCount - 1) + 0.5f);
    return static_cast<uint8_t>((tile ? title::kTunnelB : title::kTunnelA) +
                                std::clamp(shade, 0, title::kTunnelCount - 1));
}

// A ball of the core ramp: brightest at its middle.
void Ball(Canvas& c, float cx, float cy, float radius, int brightest) {
    for (int y = int(cy - radius) - 1; y <= int(cy + radius) + 1; y++) {
        for (int x = int(cx - radius) - 1; x <= int(cx + radius) + 1; x++) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            if (d >= 1) {
                continue;
            }
            c.Put(x, y, static_cast<uint8_t>(title::kCore + int(brightest * (1 - d * d) + 0.5f)));
        }
    }
}

}  // namespace

Canvas DrawFrame(int k) {
    Canvas c(kW, kH, title::kTunnelA);
    float t = float(k % qv7::kAnimatedFrames) / qv7::kAnimatedFrames;
    const float cx = kW / 2.0f, cy = kH / 2.0f;
    for (int y = 0; y < kH; y++) {
        for (int x = 0; x < kW; x++) {
            c.At(x, y) = Tunnel(x + 0.5f - cx, y + 0.5f - cy, t);
        }
    }

    // Three tilted orbits, drawn as dotted ellipses, each with one electron.
    const float rx = 78, ry = 22;
    for (int o = 0; o < 3; o++) {
        float tilt = o * kPi / 3;
        float ct = std::cos(tilt), st = std::sin(tilt);
        for (int s = 0; s < 360; s += 2) {
            float th = s * kPi / 180;
            float ex = rx * std::cos(th), ey = ry * std::sin(th);
            c.Put(int(cx + ex * ct - ey * st), int(cy + ex * st + ey * ct),
                  static_cast<uint8_t>(title::kCore + 6));
        }
    }
    float pulse = 1 + 0.18f * std::sin(2 * kPi * t);
    Ball(c, cx, cy, 17 * pulse, title::kCoreCount - 1);
    for (int o = 0; o < 3; o++) {
        float tilt = o * kPi / 3;
        float th = 2 * kPi * t + o * 2 * kPi / 3;
        float ex = rx * std::cos(th), ey = ry * std::sin(th);
        Ball(c, cx + ex * std::cos(tilt) - ey * std::sin(tilt),
             cy + ex * std::sin(tilt) + ey * std::cos(tilt), 6, title::kCoreCount - 1);
    }
    return c;
}

}  // namespace demo
