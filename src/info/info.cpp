// The info viewer: the info text file rendered once into an off-screen text bitmap, shown in
// inverse video over the background picture and scrolled two lines at a time until Esc.
#include "src/info/info.h"

#include <cstdio>
#include <cstring>

#include "format/data_format.h"
#include "seam/platform.h"
#include "src/exit_status.h"
#include "src/image/pictures.h"
#include "src/info/compose.h"
#include "src/text/font.h"
#include "src/video/display.h"
#include "src/video/vga.h"

namespace qv7 {

int32_t textSize = 0;

namespace {

constexpr uint32_t kPitch = 640;
// The largest file the info text's allocation, a signed 32-bit size with 100 spare bytes, takes.
constexpr int64_t kMaxInfoSize = INT32_MAX - kInfoSpareBytes;

constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kCarriageReturn = 0x0D;
constexpr uint8_t kTextColour = 234;
// A line of up to 100 characters at x = 10 reaches into the row below its 16-row cell.
constexpr uint32_t kLineReachBytes = 17 * kPitch;

constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPgDn = 0x51;

uint8_t* infoText;
int32_t infoSize;
uint8_t* textBitmap;
uint32_t textBitmapBytes;  // textSize + 160,000
char lineBuf[kLineBufBytes];
uint8_t lineStrip[kLineReachBytes];  // a line whose reach passes the bitmap's end is drawn here
int32_t scrollOffset;

// Reads the whole file into infoText. False, with nothing held, when the file cannot be opened,
// its size cannot be taken or is too large for the sizes above, or the buffer is refused. A
// short read shortens the text to what was read.
bool LoadInfoText(const char* name) {
    File* file = FileOpen(name);
    if (file == nullptr) return false;
    int64_t size = -1;
    if (FileSeek(file, 0, SeekFrom::kEnd)) size = FileTell(file);
    if (size < 0 || size > kMaxInfoSize || !FileSeek(file, 0, SeekFrom::kStart)) {
        FileClose(file);
        return false;
    }
    infoText = static_cast<uint8_t*>(MemAlloc(static_cast<uint32_t>(size) + kInfoSpareBytes));
    if (infoText == nullptr) {
        FileClose(file);
        return false;
    }
    infoSize = static_cast<int32_t>(FileRead(file, infoText, static_cast<uint32_t>(size)));
    FileClose(file);
    return true;
}

// The exit when the text bitmap cannot be had: everything but the archive released, status 5.
[[noreturn]] void FailTextBitmap() {
    MemFree(infoText);
    EndGraphics();
    FreeFont();
    MemFree(workBuf);
    MemFree(backBuf);
    std::fputs("ERROR : Not enough memory (3)...\n\r", stdout);
    Exit(kStatusNoMemory3);
}

// Sets textSize from the carriage returns of the text and allocates the cleared text bitmap.
// A count whose size would not fit textSize is treated like a refused bitmap.
void AllocTextBitmap() {
    int32_t returns = 0;
    for (int32_t i = 0; i < infoSize; ++i) {
        if (infoText[i] == kCarriageReturn && ++returns > kMaxCarriageReturns) FailTextBitmap();
    }
    textSize = returns * kTextBytesPerReturn;
    textBitmapBytes = static_cast<uint32_t>(textSize) + kBitmapSpareBytes;
    textBitmap = static_cast<uint8_t*>(MemAlloc(textBitmapBytes));
    if (textBitmap == nullptr) FailTextBitmap();
    std::memset(textBitmap, 0, textBitmapBytes);
}

// Draws lineBuf as text line `line`, whose cell starts at bitmap row 16 x line. Lines are placed
// by their true row, never wrapped at 65,536, and only the pixels inside the bitmap are kept.
void DrawInfoLine(uint32_t line) {
    if (lineBuf[0] == 0) return;
    const uint64_t top = uint64_t{line} * kTextBytesPerReturn;
    if (top >= textBitmapBytes) return;
    if (top + kLineReachBytes <= textBitmapBytes) {
        DrawString(kTextX, 0, lineBuf, kTextColour, textBitmap + top);
        return;
    }
    std::memset(lineStrip, 0, sizeof lineStrip);
    DrawString(kTextX, 0, lineBuf, kTextColour, lineStrip);
    const uint32_t fits = textBitmapBytes - static_cast<uint32_t>(top);
    for (uint32_t i = 0; i < fits; ++i) {
        if (lineStrip[i] != 0) textBitmap[top + i] = lineStrip[i];
    }
}

// Renders every line of the text that ends in a line feed. The byte before each line feed is
// dropped; within a line, position 0 keeps the first byte and positions 1 to 101 are reused.
void RenderText() {
    uint32_t lineNumber = 0;
    uint32_t linePos = 0;
    std::memset(lineBuf, 0, sizeof lineBuf);
    for (int32_t i = 0; i < infoSize; ++i) {
        const uint8_t byte = infoText[i];
        lineBuf[linePos] = static_cast<char>(byte);
        if (byte == kLineFeed) {
            lineBuf[linePos] = 0;
            if (linePos > 0) lineBuf[linePos - 1] = 0;
            DrawInfoLine(lineNumber);
            std::memset(lineBuf, 0, sizeof lineBuf);
            linePos = 0;
            ++lineNumber;
        } else {
            if (linePos >= kLineLastPosition) linePos = 0;
            ++linePos;
        }
    }
}

// Shows the text until Esc: once a retrace the window is recomposed and copied to the screen,
// and at most one key is acted on.
void RunViewer() {
    scrollOffset = 0;
    std::memcpy(screen, backBuf, kPictureBytes);
    bool viewing = true;
    while (viewing) {
        ComposeTextWindow(workBuf, backBuf, textBitmap + scrollOffset,
                          textBitmapBytes - static_cast<uint32_t>(scrollOffset));
        WaitRetrace();
        std::memcpy(screen + kTextWindowStart, workBuf + kTextWindowStart, kTextWindowBytes);
        if (!KeyWaiting()) continue;
        switch (GetScanCode()) {
            case kScanUp:
            case kScanPgUp:
                if (scrollOffset >= kScrollStep) scrollOffset -= kScrollStep;
                break;
            case kScanDown:
            case kScanPgDn:
                if (scrollOffset < textSize - kScrollForwardBound) scrollOffset += kScrollStep;
                break;
            case kScanEsc:
                viewing = false;
                break;
            default:
                break;
        }
    }
}

}  // namespace

// Copy and invert in one go: for a byte, 255 - v is v XOR FFh, so the invert is a select of the
// mask on the text byte, which compiles to vector code. Rows the text does not reach are a
// plain copy.
void ComposeTextWindow(uint8_t* work, const uint8_t* back, const uint8_t* text,
                       uint32_t textBytes) {
    uint8_t* to = work + kTextWindowStart;
    const uint8_t* from = back + kTextWindowStart;
    const uint32_t covered = textBytes < kTextWindowBytes ? textBytes : kTextWindowBytes;
    for (uint32_t i = 0; i < covered; ++i) {
        to[i] = static_cast<uint8_t>(from[i] ^ (text[i] != 0 ? 0xFF : 0x00));
    }
    std::memcpy(to + covered, from + covered, kTextWindowBytes - covered);
}

// Blanks the screen, sets the background's palette, then shows the text.
void ShowInfo() {
    WaitRetrace();
    SetColor(0, 0, 0, 0);
    std::memset(screen, 0, kPictureBytes);
    std::memcpy(workBuf, backBuf, kPictureBytes);
    std::memcpy(palette, backPalette, kPaletteBytes);
    SetPalette(palette);
    ViewTextFile(kInfoName);
}

// Loads, sizes and renders the info text, then runs the viewer until Esc and releases both of
// its buffers. Without the file, or without room for its text, it returns at once.
void ViewTextFile(const char* name) {
    if (!LoadInfoText(name)) return;
    AllocTextBitmap();
    RenderText();
    RunViewer();
    MemFree(infoText);
    MemFree(textBitmap);
}

void ResetInfo() {
    textSize = 0;
    infoText = nullptr;
    infoSize = 0;
    textBitmap = nullptr;
    textBitmapBytes = 0;
    std::memset(lineBuf, 0, sizeof lineBuf);
    std::memset(lineStrip, 0, sizeof lineStrip);
    scrollOffset = 0;
}

}  // namespace qv7
