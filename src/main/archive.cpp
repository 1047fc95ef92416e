// Reading the data archive's blocks, and the exit for an archive that is cut short or unreadable.
#include "main/archive.h"

#include <cstdio>

#include "main/globals.h"
#include "video/platform.h"
#include "text/font.h"

namespace qv7 {

void ReadArchiveBlock(void* dest, uint32_t size, const char* blockName) {
    if (std::fread(dest, size, 1, archive) == 1) return;
    EndGraphics();
    FreeFont();
    std::fputs("ERROR : ", stdout);
    std::fputs(kArchiveName, stdout);
    std::fputs(" is damaged (", stdout);
    std::fputs(blockName, stdout);
    std::fputs(")...\n\r", stdout);
    Exit(kDamagedArchiveStatus);
}

}  // namespace qv7
