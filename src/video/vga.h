// The DAC palette, the vertical retrace and the BIOS keyboard.
#pragma once

#include <cstdint>

namespace qv7 {

constexpr uint16_t kInputStatusPort = 0x3DA;
constexpr uint16_t kDacWriteIndexPort = 0x3C8;
constexpr uint16_t kDacDataPort = 0x3C9;

void WaitRetrace();
void SetColor(int index, int red, int green, int blue);
void SetPalette(const uint8_t* pal);
uint8_t GetScanCode();
void DiscardKey();

}  // namespace qv7
