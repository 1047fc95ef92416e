// The shared pictures and palettes; all of it starts zeroed. main allocates and frees the two
// buffers.
#include "src/image/pictures.h"

namespace qv7 {

uint8_t* workBuf = nullptr;
uint8_t* backBuf = nullptr;
Palette palette = {};
Palette backPalette = {};

}  // namespace qv7
