// The archive stream, its block reads, and the exit for an archive that is cut short.
#include "src/archive/archive.h"

#include <cstdio>

#include "format/data_format.h"
#include "seam/platform.h"
#include "src/program.h"
#include "src/text/font.h"
#include "src/video/display.h"

namespace qv7 {

File* archive = nullptr;

bool ReadArchiveBlock(void* dest, uint32_t size) {
    return FileRead(archive, dest, size) == size;
}

void ReadBlockOrFail(void* dest, const ArchiveBlock& block) {
    if (ReadArchiveBlock(dest, block.size)) return;
    EndGraphics();
    FreeFont();
    std::fputs(DamagedArchiveLine(block.name).c_str(), stdout);
    std::fputs("\n\r", stdout);
    Exit(kStatusDamagedArchive);
}

void ResetArchive() {
    archive = nullptr;
}

}  // namespace qv7
