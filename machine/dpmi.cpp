// The DPMI host's blocks of conventional memory.
#include "machine/dpmi.h"

#include <algorithm>

namespace pc {

namespace {

// Conventional memory that DOS leaves free for programs: 64 KB up to the video area at A000h.
constexpr uint32_t kFirstFreeSegment = 0x1000;
constexpr uint32_t kEndSegment = 0xA000;

}  // namespace

bool DpmiHost::AllocateDosMemory(uint32_t paragraphs, DosBlock& block, uint32_t& largest) {
    uint32_t at = kFirstFreeSegment;
    for (const DosBlock& b : blocks) {  // first fit
        if (b.segment >= at + paragraphs) break;
        at = std::max<uint32_t>(at, b.segment + b.paragraphs);
    }
    if (paragraphs == 0 || at + paragraphs > kEndSegment) {
        uint32_t from = kFirstFreeSegment;
        largest = 0;
        for (const DosBlock& b : blocks) {
            largest = std::max(largest, b.segment - from);
            from = b.segment + b.paragraphs;
        }
        largest = std::max(largest, kEndSegment - from);
        return false;
    }
    block = {uint16_t(at), uint16_t(paragraphs), nextSelector};
    nextSelector = uint16_t(nextSelector + 8);
    auto pos = blocks.begin();
    while (pos != blocks.end() && pos->segment < at) ++pos;
    blocks.insert(pos, block);
    return true;
}

// Selectors are never given twice: at most one block has `selector`.
bool DpmiHost::FreeDosMemory(uint16_t selector) {
    return std::erase_if(blocks, [&](const DosBlock& b) { return b.selector == selector; }) > 0;
}

}  // namespace pc
