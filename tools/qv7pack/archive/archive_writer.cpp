// Putting the archive together from its blocks.
#include "tools/qv7pack/archive/archive_writer.h"

#include "format/data_format.h"
#include "tools/messages/failure.h"

namespace qv7pack {

namespace {

// Appends the bytes of block `index`, which must have the size the archive gives it.
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes, uint32_t index) {
    const qv7::ArchiveBlock& block = qv7::kArchiveBlocks[index];
    // An exact match is needed because blocks carry no lengths here: one wrong size would shift
    // each block after it.
    if (bytes.size() != block.size) {
        Fail(std::string("internal error: the ") + block.name + " has " +
             std::to_string(bytes.size()) + " bytes, not " + std::to_string(block.size));
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace

// The order of these calls is the order of the blocks in the file.
std::vector<uint8_t> AssembleArchive(const ArchiveBlocks& blocks) {
    std::vector<uint8_t> out;
    out.reserve(qv7::kArchiveBytes);
    Append(out, blocks.font, qv7::kFontBlock);
    Append(out, blocks.paletteBlock, qv7::kPaletteBlock);
    // Checked before the loop, which indexes the frames up to the fixed count.
    if (blocks.frames.size() != qv7::kFrameBlockCount) Fail("internal error: not 11 frames");
    // Frame 3 is held to the table entry kFirstFrameBlock + 3.
    for (uint32_t k = 0; k < qv7::kFrameBlockCount; ++k)
        Append(out, blocks.frames[k], qv7::kFirstFrameBlock + k);
    Append(out, blocks.title, qv7::kTitleBlock);
    Append(out, blocks.background, qv7::kBackgroundBlock);
    return out;
}

}  // namespace qv7pack
