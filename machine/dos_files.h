// File names as DOS sees them on the host's file system: a name matches every entry that differs
// from it only in the case of its letters, and a folder is no file.
#pragma once

#include <cstdio>
#include <string>

namespace pc {

// The entry of the current directory that DOS would open as `name`: the one spelt exactly so if
// it is a file, else the first file (in byte order) whose name differs only in case. Empty when
// there is none.
std::string FindDosFile(const char* name);

// fopen of the file FindDosFile finds. With none, a read fails as for a missing file (ENOENT)
// and a write creates `name` as it is spelt.
FILE* OpenDosFile(const char* name, const char* mode);

}  // namespace pc
