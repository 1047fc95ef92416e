// The data archive as the program reads it: one stream, front to back, one read a block.
#pragma once

#include <cstdint>
#include <cstdio>

namespace qv7 {

extern FILE* archive;  // "qv7_inv.dat", opened by main and read front to back

constexpr int kDamagedArchiveStatus = 7;

// Reads the next `size` bytes of `archive` into `dest` in one read. False when the read came
// short or failed. Called by LoadFont and PlayIntro.
bool ReadArchiveBlock(void* dest, uint32_t size);

// The exit for an archive that is cut short or unreadable: one line naming the archive and the
// block, status 7. The caller has already returned to text mode and released the font.
[[noreturn]] void FailDamagedArchive(const char* blockName);

}  // namespace qv7
