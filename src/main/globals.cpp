// The program's global state; all of it starts zeroed.
#include "main/globals.h"

namespace qv7 {

uint8_t* screen = nullptr;
FILE* archive = nullptr;
uint8_t* workBuf = nullptr;
uint8_t* backBuf = nullptr;
uint8_t* frames[kFrameCount] = {};
uint8_t* font = nullptr;
uint16_t fontLoaded = 0;
Palette palette = {};
Palette backPalette = {};
int32_t textSize = 0;

}  // namespace qv7
