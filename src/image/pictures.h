// The two off-screen pictures and the two palettes that the intro and the info phase share.
#pragma once

#include <cstdint>

#include "format/data_format.h"

namespace qv7 {

using Palette = uint8_t[kPaletteBytes];

extern uint8_t* workBuf;     // title picture, later the viewer's composition buffer
extern uint8_t* backBuf;     // background picture
extern Palette palette;      // the colours in use
extern Palette backPalette;  // the background picture's colours

// Forgets both buffers and zeroes both palettes, as a fresh process has them.
void ResetPictures();

}  // namespace qv7
