// The title picture and its palette, which the animation frames share.
#pragma once

#include "tools/demo/canvas.h"
#include "tools/demo/palette.h"

namespace demo::title {

// Palette layout. Entry 0 shows white on screen and is left unused.
const int kSky = 1, kSkyCount = 64;            // sky, top to horizon
const int kChromeTop = 65, kChromeCount = 24;  // logo above its middle line
const int kChromeBottom = 89;                  // logo below it, 24 entries
const int kShadow = 113;
const int kBevelLight = 114, kBevelMid = 115, kBevelDark = 116, kBevelDeep = 117;
const int kWindow = 118;
const int kWhite = 119, kCyan = 120, kYellow = 121, kPink = 122, kDim = 123;
const int kSun = 124, kSunCount = 32;     // sun, top to bottom
const int kGrid = 156, kGridCount = 8;    // floor lines, near to far
const int kFloor = 164, kFloorCount = 8;  // floor, far to near
const int kCore = 172, kCoreCount = 20;   // glow of the animation's core, dim to bright
const int kTunnelA = 192, kTunnelB = 224, kTunnelCount = 32;  // two tunnel tiles, dark to bright

Palette6 Palette();
Canvas Draw(const ConsoleFont& font);

}  // namespace demo::title
