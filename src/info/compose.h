// The per-pass composition of the info viewer's text window, kept apart so that it can be
// measured on its own.
#pragma once

#include <cstdint>

#include "format/data_format.h"

namespace qv7 {

// Writes the text window of the 640-pitch buffer `work`: the same bytes of `back`, each
// inverted (v becomes 255 - v) where the corresponding byte of `text` is non-zero. `text` is
// the bitmap row shown at the window's top, with `textBytes` bytes from there to the bitmap's
// end; window bytes beyond those show the background unchanged.
void ComposeTextWindow(uint8_t* work, const uint8_t* back, const uint8_t* text, uint32_t textBytes);

}  // namespace qv7
