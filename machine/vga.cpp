// The VGA's video memory, DAC and input status register.
#include "machine/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {

void Dac::WriteIndex(uint8_t value) {
    if (burst.first < 0) burst.first = value;
    ++burst.writes;
    writeIndex = value;
    component = 0;
}

void Dac::WriteData(uint8_t value) {
    if (burst.first < 0) burst.first = writeIndex;
    ++burst.writes;
    rgb[writeIndex * 3 + component] = value & 0x3F;
    ++changes;
    if (++component == 3) {
        component = 0;
        ++writeIndex;
        ++burst.colours;
    }
}

// The VGA's palette after a mode set: 16 colours, 16 greys, 216 hues in three brightnesses
// and three saturations, 8 black.
void Dac::LoadStandardPalette() {
    static const uint8_t kEga[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    static const uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    static const uint8_t kLevels[9][5] = {
        {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    // The 24 hues, blue round through magenta, red, yellow, green and cyan, as level indices.
    static const uint8_t kHue[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    uint8_t* p = rgb;
    for (const auto& c : kEga) p = std::copy(c, c + 3, p);
    for (uint8_t g : kGrey) p = std::fill_n(p, 3, g);
    for (const auto& levels : kLevels) {
        for (const auto& h : kHue) {
            for (int c = 0; c < 3; ++c) *p++ = levels[h[c]];
        }
    }
    std::fill(p, rgb + kDacBytes, 0);
    ++changes;
}

Vga::Vga() : memory(kVideoMemoryBytes) {
    dac.LoadStandardPalette();
}

void Vga::SetGraphicsMode(uint64_t now, bool keepMemory) {
    // Memory nobody could have written since it was last cleared is clear already.
    if (!keepMemory && !clean) std::memset(memory.data(), 0, memory.size());
    if (!keepMemory) clean = true;
    dac.LoadStandardPalette();
    graphics = true;
    modeSetTime = now;
    retraces = 0;
    lastStatusInterval = UINT64_MAX;
}

uint64_t Vga::StatusInterval(uint64_t now) const {
    const uint64_t t = now - modeSetTime;
    const uint64_t frame = t / kFrameTicks;
    return frame * 2 + (t % kFrameTicks < kRetracePulseTicks ? 0 : 1);
}

uint64_t Vga::IntervalEnd(uint64_t interval) const {
    const uint64_t frame = interval / 2;
    return modeSetTime + frame * kFrameTicks +
           (interval % 2 == 0 ? kRetracePulseTicks : kFrameTicks);
}

uint16_t Vga::InputStatus(uint64_t interval) {
    const bool retrace = interval % 2 == 0;
    return 0xFF00 | (retrace ? 0x09 : 0x00);  // 3DBh decodes nothing: the bus floats high
}

}  // namespace pc
