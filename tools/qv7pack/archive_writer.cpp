// The archive writer.
#include "archive_writer.h"

#include "files.h"
#include "format/data_format.h"

namespace qv7pack {

namespace {

// Joins the blocks into one buffer in file order and hands it to the atomic file writer. Each
// block passes through Append, which compares its size with the fixed one and reports a mismatch
// by name. Assembly finishes before writing starts, so a wrong block never reaches the disk.
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& block, uint32_t size,
            const char* name) {
    if (block.size() != size) {
        Fail(std::string("internal error: the ") + name + " block has " +
             std::to_string(block.size()) + " bytes, not " + std::to_string(size));
    }
    out.insert(out.end(), block.begin(), block.end());
}

}  // namespace

std::vector<uint8_t> AssembleArchive(const ArchiveBlocks& blocks) {
    std::vector<uint8_t> out;
    out.reserve(qv7::kArchiveBytes);
    Append(out, blocks.font, qv7::kFontBlockBytes, "font");
    Append(out, blocks.paletteBlock, qv7::kPaletteBlockBytes, "palette");
    // Append checks only the size of each frame, so a missing or extra one must be caught here.
    if (blocks.frames.size() != qv7::kFrameBlockCount) Fail("internal error: not 11 frames");
    for (const auto& frame : blocks.frames) Append(out, frame, qv7::kFrameBlockBytes, "frame");
    Append(out, blocks.title, qv7::kTitleBlockBytes, "title");
    Append(out, blocks.background, qv7::kBackgroundBlockBytes, "background");
    return out;
}

void WriteArchive(const std::string& path, const ArchiveBlocks& blocks) {
    WriteFileAtomically(path, AssembleArchive(blocks));
}

}  // namespace qv7pack
