// The intro phase: the frames and pictures read from the archive under "Loading...", the title
// picture, and frames 0 to 9 looping in a window of it, three retraces each, until a key.
#include "src/intro/intro.h"

#include <cstdio>
#include <cstring>

#include "format/data_format.h"
#include "seam/platform.h"
#include "src/exit_status.h"
#include "src/image/pcx.h"
#include "src/image/pictures.h"
#include "src/text/font.h"
#include "src/video/display.h"
#include "src/video/vga.h"

namespace qv7 {

uint8_t* frames[kFrameCount] = {};

namespace {

constexpr uint32_t kWindowStart = kAnimationY * kScreenWidth + kAnimationX;  // byte 85,419
constexpr uint32_t kFrameBufferBytes = kFrameBytes + 100;  // a Frame and 100 spare bytes
// The picture file buffer holds the larger of the two PCX blocks and 100 spare bytes.
constexpr uint32_t kPictureFileBufferBytes = kBackgroundBlockBytes + 100;

// "Loading..." sits at y = 465, so the last row of its glyphs is row 480, one below the
// picture. The frame buffer is mapped as 4 MB, so that row lands in memory that is mapped but
// never shown, and the string is drawn straight into the screen.
constexpr uint16_t kLoadingX = 5;
constexpr uint16_t kLoadingY = 465;
constexpr uint8_t kLoadingColour = 15;

void SetColourZero(uint8_t level) {
    palette[0] = level;
    palette[1] = level;
    palette[2] = level;
}

}  // namespace

// Allocates the eleven frame buffers in index order. A refused one ends the run with status 4;
// the frames had so far and both off-screen buffers are left to process exit.
void AllocFrames() {
    for (int k = 0; k < kFrameCount; ++k) {
        frames[k] = static_cast<uint8_t*>(MemAlloc(kFrameBufferBytes));
        if (frames[k] == nullptr) {
            EndGraphics();
            FreeFont();
            std::fputs("ERROR : Not enough memory (2)...\n\r", stdout);
            Exit(kStatusNoMemory2);
        }
    }
}

void FreeFrames() {
    for (int k = 0; k < kFrameCount; ++k) MemFree(frames[k]);
}

void ResetIntro() {
    for (uint8_t*& frame : frames) frame = nullptr;
}

// Copies frame `index` into the animation window of the screen, one row copy per frame row.
// Neither waits for the retrace nor clips; an index outside 0 to 10 draws nothing.
void ShowFrame(int index) {
    if (index < 0 || index >= kFrameCount) return;
    const uint8_t* from = frames[index];
    uint8_t* to = screen + kWindowStart;
    for (uint32_t r = 0; r < kFrameHeight; ++r) {
        std::memcpy(to, from, kFrameWidth);
        from += kFrameWidth;
        to += kScreenWidth;
    }
}

// Reads the archive's blocks after the font, decodes the title picture into workBuf and palette
// and the background into backBuf and backPalette, then animates until a key; every waiting key
// is discarded so that none reaches the viewer. Without the picture file buffer it returns
// quietly before anything is decoded.
void PlayIntro() {
    AllocFrames();
    DrawString(kLoadingX, kLoadingY, "Loading...", kLoadingColour, screen);

    ReadBlockOrFail(palette, kArchiveBlocks[kPaletteBlock]);
    for (int k = 0; k < kFrameCount; ++k) {
        ReadBlockOrFail(frames[k], kArchiveBlocks[kFirstFrameBlock + k]);
    }

    uint8_t* pictureFile = static_cast<uint8_t*>(MemAlloc(kPictureFileBufferBytes));
    if (pictureFile == nullptr) {
        FreeFrames();
        return;
    }
    const ArchiveBlock& title = kArchiveBlocks[kTitleBlock];
    ReadBlockOrFail(pictureFile, title);
    DecodePcx(pictureFile, int32_t(title.size), workBuf, palette);
    const ArchiveBlock& background = kArchiveBlocks[kBackgroundBlock];
    ReadBlockOrFail(pictureFile, background);
    DecodePcx(pictureFile, int32_t(background.size), backBuf, backPalette);
    MemFree(pictureFile);

    // Colour 0 is black while the title goes up and white from then on.
    SetColourZero(0);
    SetPalette(palette);
    std::memcpy(screen, workBuf, kPictureBytes);
    SetColourZero(63);
    SetPalette(palette);

    int frame = 0;
    while (!KeyWaiting()) {
        for (int i = 0; i < kRetracesPerFrame; ++i) WaitRetrace();
        ShowFrame(frame);
        frame = frame == kAnimatedFrames - 1 ? 0 : frame + 1;
    }
    while (KeyWaiting()) DiscardKey();

    FreeFrames();
}

}  // namespace qv7
