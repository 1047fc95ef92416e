// The DPMI host's services on the machine, int 31h (the carry flag set on failure, with an
// error code in AX):
//   0100h  allocate BX paragraphs of conventional memory: AX = segment, DX = selector
//   0101h  free the block whose selector is DX
//   0300h  simulate real-mode interrupt BL with the call structure at ES:EDI
//   0800h  map BX:CX physical, SI:DI bytes of video memory: BX:CX = linear
//   0801h  free the mapping at linear BX:CX
#include "machine/machine.h"
#include "seam/bios_records.h"

namespace pc {

using M = Machine;

const M::Vector M::kDpmiHost = [] {
    static const Service services[] = {{0x0100, &M::AllocateDosMemory},
                                       {0x0101, &M::FreeDosMemory},
                                       {0x0300, &M::SimulateRealModeInterrupt},
                                       {0x0800, &M::MapPhysicalAddress},
                                       {0x0801, &M::FreePhysicalMapping}};
    return Vector{.number = 0x31,
                  .realMode = false,
                  .functionInAh = false,
                  .clearsCarry = true,
                  .unanswered = "dpmi: function %04Xh is not answered",
                  .unansweredError = kDpmiUnsupported,
                  .services = services,
                  .count = sizeof services / sizeof services[0]};
}();

void Machine::AllocateDosMemory(qv7::InterruptRegs& r, uint16_t) {
    DpmiHost::DosBlock block;
    uint32_t largest = 0;
    if (!dpmi_.AllocateDosMemory(r.ebx & 0xFFFF, block, largest)) {
        Fail(r, kDpmiInsufficientMemory);
        r.ebx = (r.ebx & 0xFFFF0000u) | largest;
        return;
    }
    SetAx(r, block.segment);
    r.edx = (r.edx & 0xFFFF0000u) | block.selector;
}

void Machine::FreeDosMemory(qv7::InterruptRegs& r, uint16_t) {
    if (!dpmi_.FreeDosMemory(uint16_t(r.edx))) Fail(r, kDpmiInvalidSelector);
}

void Machine::SimulateRealModeInterrupt(qv7::InterruptRegs& r, uint16_t es) {
    if (es != DpmiHost::kDataSelector) {
        Fail(r, kDpmiInvalidSelector);
        return;
    }
    RealModeCall(uint8_t(r.ebx), Translate(r.edi, qv7::kRealModeCallBytes));
}

void Machine::MapPhysicalAddress(qv7::InterruptRegs& r, uint16_t) {
    const uint32_t physical = (r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF);
    const uint32_t size = (r.esi & 0xFFFF) << 16 | (r.edi & 0xFFFF);
    const uint32_t base = VideoBios::kPhysicalFrameBuffer;
    const bool inside = physical >= base && size > 0 &&
                        uint64_t(physical) + size <= uint64_t(base) + kVideoMemoryBytes;
    if (dpmi_.mappingFails || !inside) {
        Fail(r, kDpmiInvalidValue);
        return;
    }
    const uint32_t linear = memory_.Map(vga_.memory.data() + (physical - base), size);
    r.ebx = (r.ebx & 0xFFFF0000u) | (linear >> 16);
    r.ecx = (r.ecx & 0xFFFF0000u) | (linear & 0xFFFF);
    Log("dpmi: %u bytes at physical %08Xh mapped at linear %08Xh", size, physical, linear);
}

void Machine::FreePhysicalMapping(qv7::InterruptRegs& r, uint16_t) {
    if (!memory_.Unmap((r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF))) {
        Fail(r, kDpmiInvalidLinearAddress);
    }
}

}  // namespace pc
