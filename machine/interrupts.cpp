// The machine's interrupts: the video BIOS (10h, directly for 4F02h and through DPMI 0300h for
// the calls with a buffer), the BIOS keyboard (16h), the DOS console status (21h, 0Bh) and the
// DPMI host (31h). Each is answered from its device and logged with its registers.
#include <cstdio>
#include <cstring>

#include "machine/machine.h"
#include "seam/bios_records.h"

namespace pc {

namespace {

void SetStatus(uint32_t& eax, uint16_t status) {
    eax = (eax & 0xFFFF0000u) | status;
}

void Fail(qv7::InterruptRegs& r, uint16_t code) {
    SetStatus(r.eax, code);
    r.carry = 1;
}

}  // namespace

void Machine::Interrupt(uint8_t number, qv7::InterruptRegs& r, uint16_t es, uint16_t ds) {
    EndDacBurst();
    const qv7::InterruptRegs in = r;
    char extra[160] = "";
    if (number == 0x31 && (r.eax & 0xFFFF) == 0x0300) DescribeCallStructure(r, es, extra);
    switch (number) {
        case 0x10:
            Int10(r);
            break;
        case 0x16:
            Int16(r);
            break;
        case 0x21:
            Int21(r);
            break;
        case 0x31:
            Int31(r, es);
            break;
        default:
            Log("int %02Xh: nothing answers", number);
            break;
    }
    Log("int %02Xh ax=%04Xh in: eax=%08X ebx=%08X ecx=%08X edx=%08X esi=%08X edi=%08X es=%04X "
        "ds=%04X out: eax=%08X ebx=%08X ecx=%08X edx=%08X esi=%08X edi=%08X cf=%u%s",
        number, in.eax & 0xFFFF, in.eax, in.ebx, in.ecx, in.edx, in.esi, in.edi, es, ds, r.eax,
        r.ebx, r.ecx, r.edx, r.esi, r.edi, r.carry ? 1 : 0, extra);
}

// Protected-mode interrupt 10h: only the functions that pass no buffer are answered here.
void Machine::Int10(qv7::InterruptRegs& r) {
    if ((r.eax & 0xFFFF) == 0x4F02) {
        VbeSetMode(uint16_t(r.ebx), r.eax);
    } else {
        Log("int 10h: function %04Xh is not answered in protected mode", r.eax & 0xFFFF);
    }
}

// Real-mode interrupt 10h, reached through DPMI 0300h, with its buffer at ES:DI.
void Machine::RealModeInt10(uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint16_t es,
                            uint32_t edi) {
    switch (eax & 0xFFFF) {
        case 0x4F00:
            VbeControllerInfo(es, uint16_t(edi), eax);
            break;
        case 0x4F01:
            VbeModeInfo(uint16_t(ecx), es, uint16_t(edi), eax);
            break;
        case 0x4F02:
            VbeSetMode(uint16_t(ebx), eax);
            break;
        default:
            Log("real-mode int 10h: function %04Xh is not answered", eax & 0xFFFF);
            break;
    }
}

void Machine::VbeControllerInfo(uint16_t es, uint16_t di, uint32_t& eax) {
    if (!videoBios_.present) return;  // a plain VGA BIOS leaves AX as it was: unsupported
    const uint32_t at = uint32_t(es) * 16 + di;
    uint8_t* block = Translate(at, qv7::kVbeInfoBytes);
    const bool vbe2 = std::memcmp(block + qv7::kVbeInfoSignature, "VBE2", 4) == 0;
    if (vbe2) block = Translate(at, qv7::kVbe2InfoBytes);
    videoBios_.FillControllerInfo(block, vbe2, es, di);
    SetStatus(eax, kVbeSuccess);
}

void Machine::VbeModeInfo(uint16_t number, uint16_t es, uint16_t di, uint32_t& eax) {
    if (!videoBios_.present) return;
    const VbeMode* m = videoBios_.FindMode(number);
    if (!m || !m->answers) {
        SetStatus(eax, kVbeFailed);
        return;
    }
    videoBios_.FillModeInfo(*m, Translate(uint32_t(es) * 16 + di, qv7::kModeInfoBytes));
    SetStatus(eax, kVbeSuccess);
}

// 4F02h: mode 3 returns to text; bit 15 keeps video memory as it is.
void Machine::VbeSetMode(uint16_t request, uint32_t& eax) {
    if ((request & 0x3FFF) == 0x0003) {
        vga_.graphics = false;
        Log("mode: 0003h set, 80x25 text");
        host_.ModeChanged(*this, false);
        SetStatus(eax, kVbeSuccess);
        return;
    }
    const VbeMode* m = videoBios_.ModeToSet(request);
    if (!m) {
        Log("mode: %04Xh refused", request);
        SetStatus(eax, kVbeFailed);
        return;
    }
    const bool keepMemory = request & 0x8000;
    vga_.SetGraphicsMode(host_.Now(), keepMemory);
    Log("mode: %04Xh set, %ux%ux%u%s%s", request, m->width, m->height, m->bitsPerPixel,
        request & 0x4000 ? " linear" : "", keepMemory ? ", memory kept" : ", memory cleared");
    SetStatus(eax, kVbeSuccess);
    host_.ModeChanged(*this, true);
    host_.RetraceStarted(*this, 0);
}

void Machine::Int16(qv7::InterruptRegs& r) {
    const uint8_t function = uint8_t(r.eax >> 8);
    switch (function) {
        case 0x00:
        case 0x10: {  // read a keystroke, waiting for one: AH = scan code, AL = character
            while (!keyboard_.Waiting()) host_.WaitForKey(*this);
            const Keystroke k = keyboard_.Take();
            SetStatus(r.eax, uint16_t(k.scan << 8 | k.ascii));
            return;
        }
        case 0x01:
        case 0x11: {  // peek: AX = the next keystroke, 0 when none waits
            Sync();
            const Keystroke k = keyboard_.Next();
            SetStatus(r.eax, uint16_t(k.scan << 8 | k.ascii));
            return;
        }
        case 0x02:
            r.eax &= 0xFFFFFF00u;
            return;  // shift flags: none held
        default:
            Log("int 16h: function %02Xh is not answered", function);
            return;
    }
}

void Machine::Int21(qv7::InterruptRegs& r) {
    const uint8_t function = uint8_t(r.eax >> 8);
    if (function == 0x0B) {  // standard input status, answered from the keyboard buffer
        Sync();
        r.eax = (r.eax & 0xFFFFFF00u) | (keyboard_.Waiting() ? 0xFF : 0x00);
        return;
    }
    Log("int 21h: function %02Xh is not answered", function);
}

// The 50 bytes of a real-mode call structure, for the log line of its 0300h.
void Machine::DescribeCallStructure(const qv7::InterruptRegs& r, uint16_t es, char* out) {
    if (es != DpmiHost::kDataSelector) return;
    const uint8_t* s = Translate(r.edi, qv7::kRealModeCallBytes);
    char* p = out + std::sprintf(out, " rmcs=");
    for (uint32_t i = 0; i < qv7::kRealModeCallBytes; ++i) p += std::sprintf(p, "%02X", s[i]);
}

// Simulates real-mode interrupt `number` with the registers of the call structure at `call`.
void Machine::RealModeCall(uint8_t number, uint8_t* call) {
    uint32_t eax = qv7::Get32(call + qv7::kRealModeCallEax);
    uint32_t ebx = qv7::Get32(call + qv7::kRealModeCallEbx);
    uint32_t ecx = qv7::Get32(call + qv7::kRealModeCallEcx);
    if (number == 0x10) {
        RealModeInt10(eax, ebx, ecx, qv7::Get16(call + qv7::kRealModeCallEs),
                      qv7::Get32(call + qv7::kRealModeCallEdi));
    } else {
        Log("real-mode int %02Xh: nothing answers", number);
    }
    qv7::Put32(call + qv7::kRealModeCallEax, eax);
    qv7::Put32(call + qv7::kRealModeCallEbx, ebx);
    qv7::Put32(call + qv7::kRealModeCallEcx, ecx);
    qv7::Put16(call + qv7::kRealModeCallFlags, 0);  // carry clear
}

void Machine::Int31(qv7::InterruptRegs& r, uint16_t es) {
    r.carry = 0;
    switch (r.eax & 0xFFFF) {
        case 0x0100: {  // allocate BX paragraphs: AX = segment, DX = selector
            DpmiHost::DosBlock block;
            uint32_t largest = 0;
            if (!dpmi_.AllocateDosMemory(r.ebx & 0xFFFF, block, largest)) {
                Fail(r, kDpmiInsufficientMemory);
                r.ebx = (r.ebx & 0xFFFF0000u) | largest;
                return;
            }
            SetStatus(r.eax, block.segment);
            r.edx = (r.edx & 0xFFFF0000u) | block.selector;
            return;
        }
        case 0x0101:  // free the block whose selector is DX
            if (!dpmi_.FreeDosMemory(uint16_t(r.edx))) Fail(r, kDpmiInvalidSelector);
            return;
        case 0x0300:  // simulate real-mode interrupt BL with the structure at ES:EDI
            if (es != DpmiHost::kDataSelector) {
                Fail(r, kDpmiInvalidSelector);
                return;
            }
            RealModeCall(uint8_t(r.ebx), Translate(r.edi, qv7::kRealModeCallBytes));
            return;
        case 0x0800: {  // map BX:CX physical, SI:DI bytes of video memory: BX:CX = linear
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
            return;
        }
        case 0x0801:  // free the mapping at linear BX:CX
            if (!memory_.Unmap((r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF))) {
                Fail(r, kDpmiInvalidLinearAddress);
            }
            return;
        default:
            Log("dpmi: function %04Xh is not answered", r.eax & 0xFFFF);
            Fail(r, kDpmiUnsupported);
    }
}

}  // namespace pc
