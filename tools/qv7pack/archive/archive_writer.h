// Putting the blocks of the data archive together.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv7pack {

struct ArchiveBlocks {
    std::vector<uint8_t> font;                 // 4,096 bytes
    std::vector<uint8_t> paletteBlock;         // 768 bytes
    std::vector<std::vector<uint8_t>> frames;  // 11 of 64,000 bytes
    std::vector<uint8_t> title;                // a PCX file image of 26,663 bytes
    std::vector<uint8_t> background;           // a PCX file image of 271,387 bytes
};

// The 1,006,914 bytes of the archive. Blocks of the wrong size are refused.
std::vector<uint8_t> AssembleArchive(const ArchiveBlocks& blocks);

}  // namespace qv7pack
