// The 8x16 bitmap font: loading it from the archive (and the exit for an archive cut short,
// which releases it), and transparent, unclipped drawing of characters and strings into
// 640-pitch byte buffers.
#include "src/text/font.h"

#include <cstdio>
#include <cstring>

#include "format/data_format.h"
#include "seam/platform.h"
#include "src/archive/archive.h"
#include "src/exit_status.h"
#include "src/video/display.h"

namespace qv7 {

uint8_t* font = nullptr;
uint16_t fontLoaded = 0;

namespace {
constexpr uint32_t kGlyphBytes = 16;
constexpr uint32_t kPitch = 640;
constexpr uint8_t kMaxStringChars = 255;  // the reach of DrawString's 8-bit character index
}  // namespace

// Reads the next 4,096 bytes of the archive as the font: right after the archive is opened,
// they are its first block. A second call reuses the buffer and reads the next 4,096 bytes.
// False only when the buffer cannot be allocated; then nothing is read.
bool LoadFont() {
    if (fontLoaded == 0) {
        font = static_cast<uint8_t*>(MemAlloc(kFontBufferBytes));
        if (font == nullptr) return false;
    }
    // Flagged before the read, so that the damaged-archive exit releases the buffer.
    fontLoaded = 1;
    ReadBlockOrFail(font, kArchiveBlocks[kFontBlock]);
    return true;
}

// Releases the buffer LoadFont allocated, if any, and forgets it, so that a second call
// releases nothing.
void FreeFont() {
    if (fontLoaded != 1) return;
    MemFree(font);
    font = nullptr;
    fontLoaded = 0;
}

void ReadBlockOrFail(void* dest, const ArchiveBlock& block) {
    if (ReadArchiveBlock(dest, block.size)) return;
    EndGraphics();
    FreeFont();
    std::fputs(DamagedArchiveLine(block.name).c_str(), stdout);
    std::fputs("\n\r", stdout);
    Exit(kStatusDamagedArchive);
}

void ResetFont() {
    font = nullptr;
    fontLoaded = 0;
}

// Stores one pixel at (x, y) of a 640-pitch buffer; nothing is clipped.
void PutPixel(uint16_t x, uint16_t y, uint8_t colour, uint8_t* target) {
    target[uint32_t{y} * kPitch + x] = colour;
}

// Draws glyph `code` with its cell at columns x + 1 to x + 8 and rows y to y + 15; bit 7 of a
// row byte is the leftmost pixel. Set bits are painted in `colour`, clear bits left alone.
void DrawChar(uint16_t x, uint16_t y, uint8_t code, uint8_t colour, uint8_t* target) {
    const uint8_t* glyph = font + uint32_t{code} * kGlyphBytes;
    for (uint16_t r = 0; r < kGlyphBytes; ++r) {
        const uint8_t row = glyph[r];
        for (uint16_t b = 0; b < 8; ++b) {
            if (row & (1u << b)) {
                PutPixel(static_cast<uint16_t>(x + 8 - b), static_cast<uint16_t>(y + r), colour,
                         target);
            }
        }
    }
}

// Draws a zero-terminated string from left to right, 8 columns per character; x = 999 centres
// it on column 320. At most 255 characters are drawn. The length is measured again before every
// character, so a string that lies in the target buffer ends where drawing has cut it.
void DrawString(uint16_t x, uint16_t y, const char* s, uint8_t colour, uint8_t* target) {
    int32_t cx = x;
    if (x == kCentred) cx = 320 - 4 * static_cast<int32_t>(std::strlen(s));
    for (uint8_t i = 0; i < kMaxStringChars && i < std::strlen(s); ++i) {
        DrawChar(static_cast<uint16_t>(cx), y, static_cast<uint8_t>(s[i]), colour, target);
        cx += 8;
    }
}

}  // namespace qv7
