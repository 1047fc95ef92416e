// The DPMI host's own state: the program's data selector, and the blocks of conventional memory
// it has handed out (0100h, 0101h), each with a selector of its own. Mapping physical memory
// (0800h, 0801h) makes windows in the machine's memory; real-mode calls (0300h) go to the BIOS.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

// DPMI error codes, returned in AX with the carry flag set.
constexpr uint16_t kDpmiUnsupported = 0x8001;
constexpr uint16_t kDpmiInsufficientMemory = 0x8013;
constexpr uint16_t kDpmiInvalidValue = 0x8021;
constexpr uint16_t kDpmiInvalidSelector = 0x8022;
constexpr uint16_t kDpmiInvalidLinearAddress = 0x8025;

struct DpmiHost {
    static constexpr uint16_t kDataSelector = 0x0168;

    struct DosBlock {
        uint16_t segment, paragraphs, selector;
    };
    std::vector<DosBlock> blocks;  // in address order
    uint16_t nextSelector = 0x0170;
    bool mappingFails = false;  // 0800h refuses every mapping

    // 0100h: the first free `paragraphs`; false when they do not fit, with the largest block
    // that would in `largest`.
    bool AllocateDosMemory(uint32_t paragraphs, DosBlock& block, uint32_t& largest);
    bool FreeDosMemory(uint16_t selector);  // 0101h: false when no block has that selector
};

}  // namespace pc
