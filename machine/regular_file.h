// Opening a file of the host only if it is a regular file (no folder, device or pipe), without
// waiting on anything else; one source file for each system.
#pragma once

#include <cstdio>

namespace pc {

// `path` opened for reading as bytes, or null when it cannot be opened or is no regular file.
FILE* OpenRegularFile(const char* path);

}  // namespace pc
