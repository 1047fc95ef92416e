// Regular files of the host opened on POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/regular_file.h"

namespace pc {

// The open does not block (a FIFO's would wait for a writer), and the file is asked what it is
// once it is open.
FILE* OpenRegularFile(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat s;
    const int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

namespace {

// A FIFO or device, opened without blocking: once it has something to read (or a writer came
// and went) it reads as usual, blocking again. Null when `wait` gives it up.
FILE* OpenWhenReadable(const char* path, const char* name, FileWait& wait) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    pollfd look = {fd, POLLIN, 0};
    int looks = 0;
    while (poll(&look, 1, 10) <= 0 || (look.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        if (!wait.LookAgain(name, looks++)) {
            close(fd);
            return nullptr;
        }
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

bool IsSpecial(const char* path) {
    struct stat s;
    return stat(path, &s) == 0 &&
           (S_ISFIFO(s.st_mode) || S_ISCHR(s.st_mode) || S_ISBLK(s.st_mode) || S_ISSOCK(s.st_mode));
}

}  // namespace

FILE* OpenHostFile(const char* path, const char* name, FileWait& wait) {
    return IsSpecial(path) ? OpenWhenReadable(path, name, wait) : std::fopen(path, "rb");
}

}  // namespace pc
