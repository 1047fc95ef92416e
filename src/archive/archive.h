// The data archive as the program reads it: one stream, front to back, one read a block.
#pragma once

#include <cstdint>

#include "seam/platform.h"

namespace qv7 {

extern File* archive;  // "qv7_inv.dat", opened by main and read front to back

// Reads the next `size` bytes of `archive` into `dest` in one read. False when the read came
// short or failed.
bool ReadArchiveBlock(void* dest, uint32_t size);

// Forgets the archive stream, as a fresh process has none.
void ResetArchive();

}  // namespace qv7
