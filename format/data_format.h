// The data of the invitation as every reader and writer of it sees it: the file names, the
// archive's blocks, their sizes and the program's words for one cut short, the pictures and
// frames in them, and where the program shows them: the animation window of the title and the
// info text's window, lines and scroll.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv7 {

constexpr const char* kArchiveName = "qv7_inv.dat";
constexpr const char* kInfoName = "qv7_inf.dat";
// The organiser's farewell, optional: up to two lines of code page 437 printed in place of the
// program's credit lines when the run ends. A longer line is cut; a larger file, or one with
// control codes other than the line ends, is no farewell.
constexpr const char* kFarewellName = "qv7_end.dat";
constexpr int kFarewellLines = 2;
constexpr int kFarewellLineChars = 78;
constexpr uint32_t kFarewellMaxBytes = 1024;
// The invitation's own window title, optional, beside the data files: one line of UTF-8 that
// the window hosts show as their title (qv7pack windows writes it from --title). No program data.
constexpr const char* kWindowTitleName = "qv7_ttl.txt";
constexpr uint32_t kWindowTitleMaxBytes = 256;
// Every file the program reads: no host writes over one of them.
constexpr const char* kDataFileNames[] = {kArchiveName, kInfoName, kFarewellName};

// Pictures, frames and palettes.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uint32_t kPictureBytes = 640 * 480;  // one Picture, 640 bytes a row
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
constexpr uint32_t kFrameBytes = 320 * 200;  // one Frame, 320 bytes a row
constexpr int kFrameCount = 11;
constexpr int kAnimatedFrames = 10;  // frames 0 to 9 loop; frame 10 is read but never shown
// Each frame of the animation shows for three retraces: about 20 frames a second at the 59.94 Hz
// of the 640x480 mode.
constexpr int kRetracesPerFrame = 3;
constexpr uint32_t kPaletteBytes = 768;

// The animation window of the title picture: frames are copied to x 299-618, y 133-332.
constexpr int kAnimationX = 299;
constexpr int kAnimationY = 133;

// The archive: fixed-size blocks, no header, read front to back.
constexpr uint32_t kFontBlockBytes = 4096;
constexpr uint32_t kPaletteBlockBytes = 768;
constexpr uint32_t kFrameBlockBytes = kFrameBytes;
constexpr uint32_t kFrameBlockCount = kFrameCount;
constexpr uint32_t kTitleBlockBytes = 26663;
constexpr uint32_t kBackgroundBlockBytes = 271387;

constexpr uint32_t kFontOffset = 0;
constexpr uint32_t kPaletteBlockOffset = kFontOffset + kFontBlockBytes;
constexpr uint32_t kFramesOffset = kPaletteBlockOffset + kPaletteBlockBytes;
constexpr uint32_t kTitleOffset = kFramesOffset + kFrameBlockCount * kFrameBlockBytes;
constexpr uint32_t kBackgroundOffset = kTitleOffset + kTitleBlockBytes;
constexpr uint32_t kArchiveBytes = kBackgroundOffset + kBackgroundBlockBytes;

static_assert(kFramesOffset == 4864);
static_assert(kTitleOffset == 708864);
static_assert(kBackgroundOffset == 735527);
static_assert(kArchiveBytes == 1006914);

// The palette block is read as the title's palette, which the title's own replaces before any
// palette reaches the DAC: nothing shows it. It holds the title's palette in 6 bits, or, when
// letters code page 437 lacks were laid into codes of the font that the info text leaves free,
// the record of them for readers of the text other than the viewer (format/laid_letters.h): the
// marker, which no palette of 6-bit values begins with, the count, and for each letter its code
// and its Unicode character in 3 bytes, little-endian; the rest zero.
constexpr char kLaidLettersMarker[] = "LETTERS";
constexpr uint32_t kLaidLettersMarkerBytes = sizeof kLaidLettersMarker - 1;
constexpr uint32_t kLaidLettersCountOffset = kLaidLettersMarkerBytes;
constexpr uint32_t kLaidLettersOffset = kLaidLettersCountOffset + 1;
constexpr uint32_t kLaidLetterBytes = 4;
constexpr uint32_t kMaxLaidLetters = (kPaletteBlockBytes - kLaidLettersOffset) / kLaidLetterBytes;
static_assert(kLaidLettersMarker[0] >= 0x40 && kMaxLaidLetters <= 0xFF);

// One block of the archive: its name in the program's messages, where it starts, its size.
struct ArchiveBlock {
    const char* name;
    uint32_t offset;
    uint32_t size;
};

// The blocks in the order they lie and are read, and where each kind of block is in the table.
enum ArchiveBlockIndex : uint32_t {
    kFontBlock = 0,
    kPaletteBlock = 1,
    kFirstFrameBlock = 2,  // frame k is block kFirstFrameBlock + k
    kTitleBlock = kFirstFrameBlock + kFrameBlockCount,
    kBackgroundBlock = kTitleBlock + 1,
    kArchiveBlockCount = kBackgroundBlock + 1,
};

constexpr ArchiveBlock kArchiveBlocks[kArchiveBlockCount] = {
    {"font", kFontOffset, kFontBlockBytes},
    {"palette block", kPaletteBlockOffset, kPaletteBlockBytes},
    {"frame 0", kFramesOffset + 0 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 1", kFramesOffset + 1 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 2", kFramesOffset + 2 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 3", kFramesOffset + 3 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 4", kFramesOffset + 4 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 5", kFramesOffset + 5 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 6", kFramesOffset + 6 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 7", kFramesOffset + 7 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 8", kFramesOffset + 8 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 9", kFramesOffset + 9 * kFrameBlockBytes, kFrameBlockBytes},
    {"frame 10", kFramesOffset + 10 * kFrameBlockBytes, kFrameBlockBytes},
    {"title picture", kTitleOffset, kTitleBlockBytes},
    {"background picture", kBackgroundOffset, kBackgroundBlockBytes},
};

// Each block starts where the one before it ends, and the last ends with the archive.
constexpr bool BlocksFollowEachOther() {
    uint32_t at = 0;
    for (const ArchiveBlock& block : kArchiveBlocks) {
        if (block.offset != at) return false;
        at += block.size;
    }
    return at == kArchiveBytes;
}
static_assert(BlocksFollowEachOther());

// The program's line, before its line end, for an archive that ends inside block `blockName`.
inline std::string DamagedArchiveLine(std::string_view blockName) {
    return std::string("ERROR : ") + kArchiveName + " is damaged (" + std::string(blockName) +
           ")...";
}

// A picture block is a whole PCX file: a 128-byte header, the run-length data, the marker 0Ch
// at the block's length - 769, then the 768-byte palette with 8-bit components.
constexpr uint32_t kPcxHeaderBytes = 128;
constexpr uint8_t kPcxPaletteMarker = 0x0C;
constexpr uint32_t kPcxPaletteTailBytes = 1 + kPaletteBytes;  // the marker and the palette
constexpr uint32_t PcxMarkerOffset(uint32_t fileBytes) {
    return fileBytes - kPcxPaletteTailBytes;
}
// The bytes of run-length data a picture file of `fileBytes` has room for.
constexpr uint32_t PcxDataRoom(uint32_t fileBytes) {
    return fileBytes - kPcxHeaderBytes - kPcxPaletteTailBytes;
}

// The info text's viewer. Every carriage return reserves 16 rows of text bitmap; a line is
// gathered in a 150-byte buffer whose positions 1 to 101 are reused in turn, and drawn at
// x = 10, so 78 characters stay within columns 0 to 639. The text shows through rows 100 to
// 469, which scroll two lines a step; forward only while a whole window and a step remain.
constexpr int32_t kTextBytesPerReturn = 16 * 640;
constexpr int32_t kMaxCarriageReturns = INT32_MAX / kTextBytesPerReturn;  // textSize is 32 bits
constexpr uint32_t kLineBufBytes = 150;
constexpr uint32_t kLineLastPosition = 101;
constexpr int kTextX = 10;
constexpr int kLineChars = 78;
constexpr int kTextWindowTop = 100;
constexpr int kTextWindowRows = 370;
constexpr uint32_t kTextWindowStart = kTextWindowTop * 640;
constexpr uint32_t kTextWindowBytes = kTextWindowRows * 640;
constexpr int32_t kScrollStep = 32 * 640;  // two text lines
constexpr int32_t kScrollForwardBound = int32_t(kTextWindowBytes) + kScrollStep;

// The program's heap while the viewer shows a text: the font's buffer (the Font and 10 spare
// bytes), workBuf and backBuf (a Picture and 100 spare bytes each), the text read whole with
// 100 spare bytes, and the text bitmap, 16 rows a carriage return and 160,000 spare bytes.
constexpr uint32_t kFontBufferBytes = kFontBlockBytes + 10;
constexpr uint32_t kPictureBufferBytes = kPictureBytes + 100;
constexpr uint32_t kInfoSpareBytes = 100;
constexpr uint32_t kBitmapSpareBytes = 160000;
constexpr uint64_t kViewerHeldBytes = kFontBufferBytes + 2 * uint64_t{kPictureBufferBytes};
constexpr uint64_t InfoTextHeapBytes(uint64_t textBytes) {
    return kViewerHeldBytes + textBytes + kInfoSpareBytes;
}
constexpr uint64_t ViewerHeapBytes(uint64_t textBytes, uint64_t carriageReturns) {
    return InfoTextHeapBytes(textBytes) + carriageReturns * uint64_t(kTextBytesPerReturn) +
           kBitmapSpareBytes;
}
// The most carriage returns a text of `textBytes` may have for its bitmap to fit a heap of
// `heapBytes`; negative when even its own bytes do not fit.
constexpr int64_t MostCarriageReturns(uint64_t textBytes, uint64_t heapBytes) {
    const uint64_t base = ViewerHeapBytes(textBytes, 0);
    return heapBytes < base ? (heapBytes < InfoTextHeapBytes(textBytes) ? -1 : 0)
                            : int64_t((heapBytes - base) / uint64_t(kTextBytesPerReturn));
}

}  // namespace qv7
