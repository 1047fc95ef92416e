// The archive stream and its block reads.
#include "src/archive/archive.h"

#include "seam/platform.h"

namespace qv7 {

File* archive = nullptr;

bool ReadArchiveBlock(void* dest, uint32_t size) {
    return FileRead(archive, dest, size) == size;
}

void ResetArchive() {
    archive = nullptr;
}

}  // namespace qv7
