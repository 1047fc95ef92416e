// The shared pictures and palettes; all of it starts zeroed. main allocates and frees the two
// buffers.
#include "src/image/pictures.h"

#include <cstring>

namespace qv7 {

uint8_t* workBuf = nullptr;
uint8_t* backBuf = nullptr;
Palette palette = {};
Palette backPalette = {};

void ResetPictures() {
    workBuf = nullptr;
    backBuf = nullptr;
    std::memset(palette, 0, sizeof palette);
    std::memset(backPalette, 0, sizeof backPalette);
}

}  // namespace qv7
