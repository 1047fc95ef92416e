// Opening a file of the host: only if it is a regular file (no folder, device or pipe), without
// waiting on anything else, or whatever it is, a FIFO or device once it has something to read;
// one source file for each system.
#pragma once

#include <cstdio>

#include "machine/dos_files.h"

namespace pc {

// `path` opened for reading as bytes, or null when it cannot be opened or is no regular file.
FILE* OpenRegularFile(const char* path);

// `path` (the DOS file `name`) opened for reading as bytes: a FIFO or device once it has
// something to read (or a writer came and went), as long as `wait` lets it wait; null when it
// cannot be opened or `wait` gives it up.
FILE* OpenHostFile(const char* path, const char* name, FileWait& wait);

}  // namespace pc
