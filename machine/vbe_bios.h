// The video BIOS: VBE 2.0 with a mode list, the controller information (4F00h) and mode
// information (4F01h) blocks it fills, the modes it agrees to set (4F02h), and its ROM at C000h.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// One entry of the video BIOS's mode list.
struct VbeMode {
    uint16_t number = 0;
    uint16_t width = 0, height = 0;
    uint8_t bitsPerPixel = 8;
    uint8_t planes = 1;
    bool linear = true;   // PhysBasePtr is given (a linear frame buffer exists)
    bool answers = true;  // 4F01h fills the mode information block
    bool text = false;
};

// The mode list of an S3 Trio64 with 2 MB, as PC emulators present it.
std::vector<VbeMode> StandardModeList();

// VBE statuses, returned in AX.
constexpr uint16_t kVbeSuccess = 0x004F;
constexpr uint16_t kVbeFailed = 0x014F;

struct VideoBios {
    std::vector<VbeMode> modes;
    bool present = true;  // false: a plain VGA BIOS, 4F00h and 4F01h fill nothing

    static constexpr uint32_t kPhysicalFrameBuffer = 0xC0000000;  // the linear frame buffer

    void WriteRom(uint8_t* conventional) const;
    const VbeMode* FindMode(uint16_t number) const;
    // Fills the controller information block at `block`, which the caller has at es:di; a
    // VBE 2.0 block (`vbe2`) is 512 bytes.
    void FillControllerInfo(uint8_t* block, bool vbe2, uint16_t es, uint16_t di) const;
    void FillModeInfo(const VbeMode& m, uint8_t* block) const;
    // 4F02h's answer: the mode to set for `request`, or null when it is refused.
    const VbeMode* ModeToSet(uint16_t request) const;
};

}  // namespace pc
