// The archive stream, its block reads, and the exit for an archive that is cut short.
#include "src/archive/archive.h"

#include "format/data_format.h"
#include "seam/platform.h"

namespace qv7 {

FILE* archive = nullptr;

bool ReadArchiveBlock(void* dest, uint32_t size) {
    return std::fread(dest, size, 1, archive) == 1;
}

void FailDamagedArchive(const char* blockName) {
    std::fputs("ERROR : ", stdout);
    std::fputs(kArchiveName, stdout);
    std::fputs(" is damaged (", stdout);
    std::fputs(blockName, stdout);
    std::fputs(")...\n\r", stdout);
    Exit(kDamagedArchiveStatus);
}

}  // namespace qv7
