// DOS file names on the host's file system.
#include "machine/dos_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace pc {

namespace {

bool SameButCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// Anything that can be opened as a stream of bytes (a file, a pipe, a device, or a link to one);
// a folder cannot.
bool IsFile(const char* path) {
    struct stat s;
    return stat(path, &s) == 0 && !S_ISDIR(s.st_mode);
}

}  // namespace

std::string FindDosFile(const char* name) {
    if (IsFile(name)) return name;
    std::string found;
    DIR* dir = opendir(".");
    if (!dir) return found;
    while (const dirent* entry = readdir(dir)) {
        if (!SameButCase(entry->d_name, name) || !IsFile(entry->d_name)) continue;
        if (found.empty() || found > entry->d_name) found = entry->d_name;
    }
    closedir(dir);
    return found;
}

FILE* OpenDosFile(const char* name, const char* mode) {
    const std::string found = FindDosFile(name);
    if (!found.empty()) return std::fopen(found.c_str(), mode);
    if (mode[0] == 'r') {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(name, mode);
}

}  // namespace pc
