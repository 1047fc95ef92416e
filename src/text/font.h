// The 8x16 bitmap font and the drawing of characters and strings into 640-pitch buffers.
#pragma once

#include <cstdint>

#include "format/data_format.h"

namespace qv7 {

extern uint8_t* font;               // the font buffer, its first 4,096 bytes the Font
extern uint16_t fontLoaded;         // 1 once LoadFont has allocated the buffer
constexpr uint16_t kCentred = 999;  // DrawString's x that asks for centring

bool LoadFont();
void FreeFont();
// Reads `block`, the next one of the archive, into `dest`. A block cut short or unreadable
// ends the run: text mode back, the font released, one line naming the archive and the block,
// status 7. It lives with the font because the font is what every such exit releases.
void ReadBlockOrFail(void* dest, const ArchiveBlock& block);
void ResetFont();  // forgets the buffer, as a fresh process has none
void PutPixel(uint16_t x, uint16_t y, uint8_t colour, uint8_t* target);
void DrawChar(uint16_t x, uint16_t y, uint8_t code, uint8_t colour, uint8_t* target);
void DrawString(uint16_t x, uint16_t y, const char* s, uint8_t colour, uint8_t* target);

}  // namespace qv7
