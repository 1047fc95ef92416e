// Regular files of the host opened on Windows, where opening a file waits on nothing: the file
// is asked what it is once it is open.
#include <sys/stat.h>

#include "machine/regular_file.h"

namespace pc {

FILE* OpenRegularFile(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    struct _stat64 s;
    if (_fstat64(_fileno(file), &s) != 0 || (s.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// A device or pipe on Windows reads, or fails, at once: nothing to wait for.
FILE* OpenHostFile(const char* path, const char*, FileWait&) {
    return std::fopen(path, "rb");
}

}  // namespace pc
