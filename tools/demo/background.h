// The background of the info viewer and its palette.
#pragma once

#include "canvas.h"
#include "palette.h"

// Palette layout. The viewer shows text over pixel v in entry 255 - v, so every dark entry
// below has a bright partner: entry 255 - v is a light tint of entry v's complement.
namespace background {
const int kDark = 1, kDarkCount = 111;          // 1..111, dark to less dark
const int kChromeTop = 112, kChromeCount = 14;  // header lettering above its middle line
const int kChromeBottom = 126;                  // and below it, 14 entries
const int kNeon = 140, kPink = 141, kShadow = 142, kPale = 143;
// Rows whose pixels text may cover: they use only entries kDark..kDark + kDarkCount - 1.
const int kTextTop = 100, kTextBottom = 470;
}  // namespace background

Palette6 BackgroundPalette();
Canvas DrawBackground(const ConsoleFont& font);
