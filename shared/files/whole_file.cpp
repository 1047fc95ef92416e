// Whole-file writes: a temporary file beside the name, flushed and renamed into place.
#include "shared/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace files {

namespace {

// The files begun and not finished, for RemoveUnfinished: plain arrays, so that a signal
// handler can walk them while nothing is being allocated.
constexpr int kSlots = 16;
constexpr size_t kSlotChars = 4096;
char unfinished[kSlots][kSlotChars];
volatile sig_atomic_t slotUsed[kSlots];

int TakeSlot(const std::string& name) {
    if (name.size() >= kSlotChars) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i]) continue;
        std::memcpy(unfinished[i], name.c_str(), name.size() + 1);
        slotUsed[i] = 1;
        return i;
    }
    return -1;
}

void FreeSlot(int& slot) {
    if (slot >= 0) slotUsed[slot] = 0;
    slot = -1;
}

std::string Reason(int error) {
    return std::strerror(error);
}

// The file a path names once symbolic links are followed: the link's target, resolved against
// the link's folder, until a name that is not a link (which need not exist yet). Empty, with
// the reason in `error`, when a link cannot be read.
std::string FollowLinks(const std::string& path, std::string& error) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        std::string target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = readlink(at.c_str(), target.data(), target.size());
        if (n <= 0 || size_t(n) >= target.size()) {
            error = "cannot read the symbolic link";
            return "";
        }
        target.resize(size_t(n));
        const size_t slash = at.rfind('/');
        at = target[0] == '/' || slash == std::string::npos ? target
                                                            : at.substr(0, slash + 1) + target;
    }
    error = "too many levels of symbolic links";
    return "";
}

}  // namespace

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

namespace {

bool IsStandardStream(const struct stat& st) {
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat s;
        if (fstat(fd, &s) == 0 && s.st_dev == st.st_dev && s.st_ino == st.st_ino) return true;
    }
    return false;
}

}  // namespace

WholeFile::~WholeFile() {
    Discard();
}

bool WholeFile::Begin(const std::string& path, Target target, std::string& error) {
    Discard();
    path_ = path;
    writeError_ = 0;
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    // A stream (a FIFO, a terminal, the process's own output) cannot be replaced: it is written.
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && target == Target::kStream && (!S_ISREG(st.st_mode) || IsStandardStream(st))) {
        fd_ = open(path.c_str(), O_WRONLY | O_NOCTTY | (S_ISREG(st.st_mode) ? O_APPEND : 0));
        if (fd_ < 0) {
            error = "cannot open: " + Reason(errno);
            return false;
        }
        stream_ = true;
        writing_ = path;
        return true;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        error = std::string(KindOf(st.st_mode)) + ", not a regular file; give the path of a file";
        return false;
    }
    const std::string real = FollowLinks(path, error);
    if (real.empty()) return false;
    exists = stat(real.c_str(), &st) == 0;
    std::string temp = real + ".XXXXXX";
    fd_ = mkstemp(temp.data());
    if (fd_ < 0) {
        error = "cannot create a file beside it: " + Reason(errno);
        return false;
    }
    // mkstemp makes the file private: an existing file keeps its mode, a new one gets the mode
    // a plain new file would have.
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(fd_, mode);
    stream_ = false;
    writing_ = temp;
    temporary_ = true;
    slot_ = TakeSlot(temp);
    path_ = real;
    return true;
}

bool WholeFile::Write(const void* bytes, size_t size) {
    if (writeError_ != 0) return false;
    const auto* at = static_cast<const uint8_t*>(bytes);
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd_, at + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeError_ = n < 0 ? errno : EIO;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool WholeFile::Commit(std::string& error, bool replace) {
    if (fd_ < 0) {
        error = "not begun";
        return false;
    }
    int failure = writeError_;
    if (!stream_) {
        if (failure == 0 && fsync(fd_) != 0) failure = errno;
    }
    if (close(fd_) != 0 && failure == 0) failure = errno;
    fd_ = -1;
    if (stream_) {
        stream_ = false;
        writing_.clear();
        if (failure == 0) return true;
        error = "cannot write: " + Reason(failure);
        errno = failure;
        return false;
    }
    if (failure == 0) {
        if (replace) {
            if (rename(writing_.c_str(), path_.c_str()) != 0) failure = errno;
        } else if (link(writing_.c_str(), path_.c_str()) != 0) {
            failure = errno;
        } else {
            unlink(writing_.c_str());
        }
    }
    if (failure != 0) unlink(writing_.c_str());
    temporary_ = false;
    FreeSlot(slot_);
    writing_.clear();
    if (failure == 0) return true;
    error = "cannot write: " + Reason(failure);
    errno = failure;
    return false;
}

void WholeFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (temporary_) unlink(writing_.c_str());  // only a file made here is removed
    temporary_ = false;
    stream_ = false;
    writing_.clear();
    FreeSlot(slot_);
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size,
                    WholeFile::Target target, std::string& error) {
    WholeFile file;
    if (!file.Begin(path, target, error)) return false;
    file.Write(bytes, size);
    return file.Commit(error);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

void RemoveUnfinished() {
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i]) unlink(unfinished[i]);
    }
}

}  // namespace files
