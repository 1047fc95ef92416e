// Whole-file reads and complete-or-nothing writes.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv7pack {

// Reads and writes whole files through POSIX descriptors and gives the tool its messages. Every
// error ends in Fail, which throws, so callers test no status; Warn and Note print and return. A
// plain descriptor has no destructor, so each path closes it before calling Fail.
void Fail(const std::string& message) {
    throw Failure(message);
}

void Warn(const std::string& message) {
    std::fprintf(stderr, "qv7pack: warning: %s\n", message.c_str());
}

void Note(const std::string& message) {
    std::fprintf(stderr, "qv7pack: %s\n", message.c_str());
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) Fail(path + ": cannot open: " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        Fail(path + ": not a regular file");
    }
    // Refuses early by the stated size; the loop counts again, since the file can grow while it is
    // read.
    if (uint64_t(st.st_size) > maxBytes) {
        close(fd);
        Fail(path + ": " + std::to_string(st.st_size) + " bytes, too large (at most " +
             std::to_string(maxBytes) + ")");
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may change errno.
            const int error = errno;
            close(fd);
            Fail(path + ": cannot read: " + std::strerror(error));
        }
        if (n == 0) break;
        // Tested before appending: with a limit of 100 and 90 bytes held, a read of 20 is refused.
        if (bytes.size() + uint64_t(n) > maxBytes) {
            close(fd);
            Fail(path + ": too large (at most " + std::to_string(maxBytes) + " bytes)");
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    close(fd);
    return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(path + ": is a folder");
    // Beside the target, so that the rename stays within one file system; mkstemp fills in the X's
    // in place.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) Fail(path + ": cannot create a file beside it: " + std::strerror(errno));
    // mkstemp makes the file private; give it the mode a plain new file would have.
    const mode_t mask = umask(0);
    // Restores the mask, which can be read only by setting it. A mask of 022 gives mode 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so EIO stands in.
            error = n < 0 ? errno : EIO;
            break;
        }
        done += size_t(n);
    }
    // Flushed before the rename, so the name never passes to data not yet flushed. The first error
    // is the one kept.
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        Fail(path + ": cannot write: " + std::strerror(error));
    }
}

}  // namespace qv7pack
