// The program's global state: every buffer and palette that the phases share.
#pragma once

#include <cstdint>
#include <cstdio>

namespace qv7 {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uint32_t kPictureBytes = 640 * 480;        // one Picture
constexpr uint32_t kPictureBufferBytes = 307300;     // a Picture and 100 spare bytes
constexpr uint32_t kFrameBytes = 320 * 200;          // one Frame
constexpr uint32_t kFrameBufferBytes = 64100;        // a Frame and 100 spare bytes
constexpr int kFrameCount = 11;
constexpr uint32_t kPaletteBytes = 768;

using Palette = uint8_t[kPaletteBytes];

extern uint8_t* screen;                 // the mapped linear frame buffer, 640 bytes per row
extern FILE* archive;                   // "qv7_inv.dat", read front to back
extern uint8_t* workBuf;                // title picture, later the viewer's composition buffer
extern uint8_t* backBuf;                // background picture
extern uint8_t* frames[kFrameCount];    // the animation frames
extern uint8_t* font;                   // 4,106-byte buffer, the first 4,096 the Font
extern uint16_t fontLoaded;
extern Palette palette;                 // the colours in use
extern Palette backPalette;             // the background picture's colours
extern int32_t textSize;                // bytes of text bitmap reserved for the info lines

// Called by main: sets the 640x480x256 mode or ends the run with status 1.
uint8_t* StartGraphics();
// Returns the display to text mode and releases the frame buffer mapping.
void EndGraphics();

// The program's entry point; the host calls it once.
int main(int argc, char** argv);

}  // namespace qv7
