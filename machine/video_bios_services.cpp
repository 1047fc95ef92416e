// The video BIOS's services on the machine:
//   int 10h, protected mode      4F02h  set a VBE mode (BX)
//   int 10h, real mode (through DPMI 0300h, with a buffer at ES:DI)
//                                4F00h  VBE controller information
//                                4F01h  VBE mode information of mode CX
//                                4F02h  set a VBE mode (BX)
#include <cstring>

#include "machine/machine.h"
#include "seam/bios_records.h"

namespace pc {

using M = Machine;

const M::Vector M::kVideoBios = [] {
    static const Service services[] = {{0x4F02, &M::VbeSetMode}};
    return Vector{.number = 0x10,
                  .realMode = false,
                  .functionInAh = false,
                  .clearsCarry = false,
                  .unanswered = "int 10h: function %04Xh is not answered in protected mode",
                  .unansweredError = 0,
                  .services = services,
                  .count = sizeof services / sizeof services[0]};
}();

const M::Vector M::kRealModeVideoBios = [] {
    static const Service services[] = {
        {0x4F00, &M::VbeControllerInfo}, {0x4F01, &M::VbeModeInfo}, {0x4F02, &M::VbeSetMode}};
    return Vector{.number = 0x10,
                  .realMode = true,
                  .functionInAh = false,
                  .clearsCarry = false,
                  .unanswered = "real-mode int 10h: function %04Xh is not answered",
                  .unansweredError = 0,
                  .services = services,
                  .count = sizeof services / sizeof services[0]};
}();

void Machine::VbeControllerInfo(qv7::InterruptRegs& r, uint16_t es) {
    const uint16_t di = uint16_t(r.edi);
    if (!videoBios_.present) return;  // a plain VGA BIOS leaves AX as it was: unsupported
    const uint32_t at = uint32_t(es) * 16 + di;
    uint8_t* block = Translate(at, qv7::kVbeInfoBytes);
    const bool vbe2 = std::memcmp(block + qv7::kVbeInfoSignature, "VBE2", 4) == 0;
    if (vbe2) block = Translate(at, qv7::kVbe2InfoBytes);
    videoBios_.FillControllerInfo(block, vbe2, es, di);
    SetAx(r, kVbeSuccess);
}

void Machine::VbeModeInfo(qv7::InterruptRegs& r, uint16_t es) {
    if (!videoBios_.present) return;
    const VbeMode* m = videoBios_.FindMode(uint16_t(r.ecx));
    if (!m || !m->answers) {
        SetAx(r, kVbeFailed);
        return;
    }
    videoBios_.FillModeInfo(*m,
                            Translate(uint32_t(es) * 16 + uint16_t(r.edi), qv7::kModeInfoBytes));
    SetAx(r, kVbeSuccess);
}

// 4F02h: mode 3 returns to text; bit 15 keeps video memory as it is.
void Machine::VbeSetMode(qv7::InterruptRegs& r, uint16_t) {
    const uint16_t request = uint16_t(r.ebx);
    if ((request & 0x3FFF) == 0x0003) {
        vga_.graphics = false;
        Log("mode: 0003h set, 80x25 text");
        host_.ModeChanged(*this, false);
        SetAx(r, kVbeSuccess);
        return;
    }
    const VbeMode* m = videoBios_.ModeToSet(request);
    if (!m) {
        Log("mode: %04Xh refused", request);
        SetAx(r, kVbeFailed);
        return;
    }
    const bool keepMemory = request & 0x8000;
    vga_.SetGraphicsMode(host_.Now(), keepMemory);
    Log("mode: %04Xh set, %ux%ux%u%s%s", request, m->width, m->height, m->bitsPerPixel,
        request & 0x4000 ? " linear" : "", keepMemory ? ", memory kept" : ", memory cleared");
    SetAx(r, kVbeSuccess);
    host_.ModeChanged(*this, true);
    host_.RetraceStarted(*this, 0);
}

}  // namespace pc
