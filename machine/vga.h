// The VGA: 4 MB of video memory whose first 640x480 bytes are the visible picture, the DAC
// (3C8h write index, 3C9h data: red, green and blue in turn, 6 bits each, the index moving on
// after blue), and input status register 1 (3DAh), whose bits 3 and 0 are set during the
// vertical sync pulse. Time counts dots of the 640x480 timing, from the last mode set.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/memory.h"

namespace pc {

// VGA 640x480 timing: 25.175 MHz dot clock, 800 dots by 525 lines a frame (59.94 Hz), and a
// vertical sync pulse of 2 lines, during which bit 3 of 3DAh reads set. Time counts dots.
constexpr uint64_t kDotClockHz = 25175000;
constexpr uint64_t kFrameTicks = 800 * 525;
constexpr uint64_t kRetracePulseTicks = 800 * 2;

constexpr uint32_t kVideoMemoryBytes = 4 << 20;
constexpr int kVisibleWidth = 640;
constexpr int kVisibleHeight = 480;
constexpr uint32_t kVisibleBytes = kVisibleWidth * kVisibleHeight;
constexpr uint32_t kDacBytes = 768;

// The picture the screen shows, as hosts take it: `width` x `height` palette indices, row after
// row, seen through the DAC's 256 entries of red, green and blue (6 bits each, kDacBytes).
struct VisiblePicture {
    int width = kVisibleWidth, height = kVisibleHeight;
    const uint8_t* pixels = nullptr;
    const uint8_t* dac = nullptr;
    uint64_t dacChanges = 0;  // grows whenever the DAC is written
    // The rows that may differ from the picture a host last saw (Machine::WatchedPicture), or
    // null: any row may.
    const bool* rows = nullptr;
    uint32_t Pixels() const { return uint32_t(width) * uint32_t(height); }
};

// The DAC: 256 registers of three 6-bit components, and the run of port writes since anything
// else was asked of the machine (a burst, which the log reports as one line).
struct Dac {
    uint8_t rgb[kDacBytes] = {};
    uint8_t writeIndex = 0;
    uint8_t component = 0;
    uint64_t changes = 0;  // grows whenever a register is written
    struct Burst {
        uint64_t writes = 0, colours = 0;
        int first = -1;  // the first index written, -1 before any write
    } burst;

    void WriteIndex(uint8_t value);  // 3C8h
    void WriteData(uint8_t value);   // 3C9h
    void LoadStandardPalette();      // what a mode set loads
};

struct Vga {
    Vga();

    ZeroedBytes memory;  // the visible picture is its first kVisibleBytes
    bool clean = true;   // no pointer into it was handed out since it was last cleared
    Dac dac;
    bool graphics = false;
    uint64_t modeSetTime = 0;
    uint64_t retraces = 0;  // retrace starts since the mode set
    uint64_t lastStatusInterval = UINT64_MAX;

    // A graphics mode set at `now`: memory cleared unless kept, the standard palette loaded,
    // retrace 0 starting.
    void SetGraphicsMode(uint64_t now, bool keepMemory);
    uint64_t RetraceStartTime(uint64_t n) const { return modeSetTime + n * kFrameTicks; }

    // 3DAh in halves of frames: even intervals are sync pulses, odd ones the rest of a frame.
    uint64_t StatusInterval(uint64_t now) const;
    uint64_t IntervalEnd(uint64_t interval) const;
    static uint16_t InputStatus(uint64_t interval);
};

}  // namespace pc
