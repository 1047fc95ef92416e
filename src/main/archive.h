// Layout of the data archive "qv7_inv.dat": fixed-size blocks, no header, read front to back.
#pragma once

#include <cstdint>

namespace qv7 {

constexpr const char* kArchiveName = "qv7_inv.dat";

constexpr uint32_t kFontBlockBytes = 4096;
constexpr uint32_t kPaletteBlockBytes = 768;
constexpr uint32_t kFrameBlockBytes = 64000;
constexpr uint32_t kFrameBlockCount = 11;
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

// The picture file buffer holds the larger of the two PCX blocks and 100 spare bytes.
constexpr uint32_t kPictureFileBufferBytes = kBackgroundBlockBytes + 100;

}  // namespace qv7

namespace qv7 {

constexpr int kDamagedArchiveStatus = 7;

// Reads the next `size` bytes of `archive` into `dest` in one read. A short read or a read error
// ends the run: text mode back, the font released, one line naming the archive and the block,
// status 7. Called by LoadFont and PlayIntro.
void ReadArchiveBlock(void* dest, uint32_t size, const char* blockName);

}  // namespace qv7
