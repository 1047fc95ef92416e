// The DAC palette, the vertical retrace wait and the BIOS keyboard reads.
#include "src/video/vga.h"

#include "seam/platform.h"

namespace qv7 {

namespace {
constexpr uint8_t kRetraceBit = 0x08;
}

// Waits for the start of the next vertical retrace; one in progress is waited out first.
void WaitRetrace() {
    while (PortReadWord(kInputStatusPort) & kRetraceBit) {
    }
    while (!(PortReadWord(kInputStatusPort) & kRetraceBit)) {
    }
}

void SetColor(int index, int red, int green, int blue) {
    PortWriteByte(kDacWriteIndexPort, uint8_t(index));
    PortWriteByte(kDacDataPort, uint8_t(red));
    PortWriteByte(kDacDataPort, uint8_t(green));
    PortWriteByte(kDacDataPort, uint8_t(blue));
}

void SetPalette(const uint8_t* pal) {
    for (int i = 0; i < 256; ++i) SetColor(i, pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]);
}

// Reads the next keystroke (waiting for one) and gives its scan code.
uint8_t GetScanCode() {
    InterruptRegs r{};
    r.eax = 0x0001;  // AH = 00h: read keystroke
    CallInterrupt(0x16, &r);
    return uint8_t(r.eax >> 8);
}

// Reads the next keystroke (waiting for one) and drops it.
void DiscardKey() {
    InterruptRegs r{};
    r.eax = 0x0000;
    CallInterrupt(0x16, &r);
}

}  // namespace qv7
