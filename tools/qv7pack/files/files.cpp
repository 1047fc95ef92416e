// Whole-file reads and complete-or-nothing writes.
#include "tools/qv7pack/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/qv7pack/messages/failure.h"

namespace qv7pack {

namespace {

// What a file that is not a regular one is, for messages.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// The file a path names once symbolic links are followed: the link's target, resolved against
// the link's folder, until a name that is not a link (which need not exist yet).
std::string FollowLinks(const std::string& path) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(at.c_str(), target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size()) Fail(path + ": cannot read the symbolic link");
        target.resize(size_t(n));
        const size_t slash = at.rfind('/');
        at = target[0] == '/' || slash == std::string::npos ? target
                                                            : at.substr(0, slash + 1) + target;
    }
    Fail(path + ": too many levels of symbolic links");
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxBytes) {
    // Opened without blocking, so that a FIFO or a device is refused at once instead of waiting
    // for a writer; a regular file reads the same either way.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) Fail(path + ": cannot open: " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        Fail(path + ": cannot read: " + std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        Fail(path + ": " + KindOf(st.st_mode) + ", not a regular file");
    }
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
            const int error = errno;
            close(fd);
            Fail(path + ": cannot read: " + std::strerror(error));
        }
        if (n == 0) break;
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
    // A symbolic link stays and the file it names is replaced; anything there that is not a
    // regular file (a device, a FIFO, a folder) is refused, as renaming over it would replace it.
    const std::string target = FollowLinks(path);
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        Fail(path + ": " + KindOf(st.st_mode) + ", not a regular file; give the path of a file");
    }
    std::string temp = target + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) Fail(path + ": cannot create a file beside it: " + std::strerror(errno));
    // mkstemp makes the file private: an existing file keeps its mode, a new one gets the mode
    // a plain new file would have.
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd, mode);
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        done += size_t(n);
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temp.c_str());
        Fail(path + ": cannot write: " + std::strerror(error));
    }
}

}  // namespace qv7pack
