// The background of the info viewer and its palette.
#pragma once

#include "format/data_format.h"
#include "tools/demo/canvas.h"
#include "tools/demo/palette.h"

namespace demo::background {

// Palette layout. The viewer shows text over pixel v in entry 255 - v, so every dark entry
// below has a bright partner: entry 255 - v is a light tint of entry v's complement.
const int kDark = 1, kDarkCount = 111;          // 1..111, dark to less dark
const int kChromeTop = 112, kChromeCount = 14;  // header lettering above its middle line
const int kChromeBottom = 126;                  // and below it, 14 entries
const int kNeon = 140, kPink = 141, kShadow = 142, kPale = 143;
// Rows whose pixels text may cover: they use only entries kDark..kDark + kDarkCount - 1.
const int kTextTop = qv7::kTextWindowTop;
const int kTextBottom = qv7::kTextWindowTop + qv7::kTextWindowRows;

Palette6 Palette();
Canvas Draw(const ConsoleFont& font);

}  // namespace demo::background
