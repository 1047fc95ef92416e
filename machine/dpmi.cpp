// The DPMI host (interrupt 31h): conventional memory (0100h, 0101h), real-mode interrupts
// (0300h) and physical address mappings (0800h, 0801h).
#include <cstdio>
#include <cstring>

#include "machine/little_endian.h"
#include "machine/machine.h"

namespace pc {

namespace {

// Conventional memory that DOS leaves free for programs: 64 KB up to the video area at A000h.
constexpr uint32_t kFirstFreeSegment = 0x1000;
constexpr uint32_t kEndSegment = 0xA000;

// DPMI error codes.
constexpr uint32_t kInsufficientMemory = 0x8013;
constexpr uint32_t kInvalidSelector = 0x8022;
constexpr uint32_t kInvalidValue = 0x8021;
constexpr uint32_t kInvalidLinearAddress = 0x8025;

void Fail(qv7::InterruptRegs& r, uint32_t code) {
    r.eax = (r.eax & 0xFFFF0000u) | code;
    r.carry = 1;
}

}  // namespace

void Machine::DescribeCallStructure(const qv7::InterruptRegs& r, uint16_t es, char* out) {
    if (es != kDataSelector) return;
    const uint8_t* s = Translate(r.edi, kCallStructureBytes);
    char* p = out + std::sprintf(out, " rmcs=");
    for (uint32_t i = 0; i < kCallStructureBytes; ++i) p += std::sprintf(p, "%02X", s[i]);
}

void Machine::Int31(qv7::InterruptRegs& r, uint16_t es) {
    r.carry = 0;
    switch (r.eax & 0xFFFF) {
        case 0x0100: {  // allocate BX paragraphs: AX = segment, DX = selector
            const uint32_t paragraphs = r.ebx & 0xFFFF;
            uint32_t at = kFirstFreeSegment;
            for (const Block& b : blocks_) {  // blocks are kept in address order: first fit
                if (b.segment >= at + paragraphs) break;
                at = std::max<uint32_t>(at, b.segment + b.paragraphs);
            }
            if (paragraphs == 0 || at + paragraphs > kEndSegment) {
                uint32_t largest = 0, from = kFirstFreeSegment;
                for (const Block& b : blocks_) {
                    largest = std::max(largest, b.segment - from);
                    from = b.segment + b.paragraphs;
                }
                largest = std::max(largest, kEndSegment - from);
                Fail(r, kInsufficientMemory);
                r.ebx = (r.ebx & 0xFFFF0000u) | largest;
                return;
            }
            Block block{uint16_t(at), uint16_t(paragraphs), nextSelector_};
            nextSelector_ = uint16_t(nextSelector_ + 8);
            auto pos = blocks_.begin();
            while (pos != blocks_.end() && pos->segment < at) ++pos;
            blocks_.insert(pos, block);
            r.eax = (r.eax & 0xFFFF0000u) | at;
            r.edx = (r.edx & 0xFFFF0000u) | block.selector;
            return;
        }
        case 0x0101: {  // free the block whose selector is DX
            for (auto b = blocks_.begin(); b != blocks_.end(); ++b) {
                if (b->selector != (r.edx & 0xFFFF)) continue;
                blocks_.erase(b);
                return;
            }
            Fail(r, kInvalidSelector);
            return;
        }
        case 0x0300: {  // simulate real-mode interrupt BL with the structure at ES:EDI
            if (es != kDataSelector) {
                Fail(r, kInvalidSelector);
                return;
            }
            uint8_t* s = Translate(r.edi, kCallStructureBytes);
            const uint8_t number = uint8_t(r.ebx);
            uint32_t eax = Get32(s + 0x1C), ebx = Get32(s + 0x10), ecx = Get32(s + 0x18);
            if (number == 0x10) {
                RealModeInt10(eax, ebx, ecx, Get16(s + 0x22), Get32(s + 0x00));
            } else {
                Log("real-mode int %02Xh: nothing answers", number);
            }
            Put32(s + 0x1C, eax);
            Put32(s + 0x10, ebx);
            Put32(s + 0x18, ecx);
            Put16(s + 0x20, 0);  // flags after the call: carry clear
            return;
        }
        case 0x0800: {  // map BX:CX physical, SI:DI bytes: BX:CX = linear address
            const uint32_t physical = (r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF);
            const uint32_t size = (r.esi & 0xFFFF) << 16 | (r.edi & 0xFFFF);
            const bool inside = physical >= kPhysicalFrameBuffer && size > 0 &&
                                uint64_t(physical) + size <= uint64_t(kPhysicalFrameBuffer) +
                                                                 kVideoMemoryBytes;
            if (config_.mappingFails || !inside) {
                Fail(r, kInvalidValue);
                return;
            }
            const uint32_t linear = nextMapping_;
            mappings_.push_back(
                {linear, size, vram_.data() + (physical - kPhysicalFrameBuffer)});
            nextMapping_ += (size + 0xFFFFFu) & ~0xFFFFFu;
            r.ebx = (r.ebx & 0xFFFF0000u) | (linear >> 16);
            r.ecx = (r.ecx & 0xFFFF0000u) | (linear & 0xFFFF);
            Log("dpmi: %u bytes at physical %08Xh mapped at linear %08Xh", size, physical,
                linear);
            return;
        }
        case 0x0801: {  // free the mapping at linear BX:CX
            const uint32_t linear = (r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF);
            for (auto w = mappings_.begin(); w != mappings_.end(); ++w) {
                if (w->linear != linear) continue;
                mappings_.erase(w);
                return;
            }
            Fail(r, kInvalidLinearAddress);
            return;
        }
        default: Log("dpmi: function %04Xh is not answered", r.eax & 0xFFFF); Fail(r, 0x8001);
    }
}

}  // namespace pc
