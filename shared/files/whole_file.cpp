// Whole-file writes: a temporary file beside the name, flushed and renamed into place.
#include "shared/files/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace files {

namespace {

// What differs between the systems: Windows has no symbolic links here, no file modes to keep,
// no inode numbers in stat (a file's identity comes from its handle), and its rename does not
// replace.
#ifdef _WIN32
constexpr int kNoTerminal = 0;
bool IsLink(const std::string&) {
    return false;
}
void KeepMode(int, mode_t) {}
int Flush(int fd) {
    return _commit(fd);
}
int Replace(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}
int PutNew(const char* from, const char* to) {
    if (MoveFileExA(from, to, MOVEFILE_WRITE_THROUGH)) return 0;
    errno = GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS ? EEXIST
                                                                                          : EIO;
    return -1;
}
// A second name for the file at `path`, so that it can be put back: a hard link where the
// volume has them, else the file itself moved aside.
int KeepAside(const char* path, const char* aside) {
    if (CreateHardLinkA(aside, path, nullptr)) return 0;
    if (MoveFileExA(path, aside, MOVEFILE_WRITE_THROUGH)) return 0;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}
// The volume and file index of an open file, or false.
bool IdentityOf(HANDLE handle, uint64_t identity[2]) {
    BY_HANDLE_FILE_INFORMATION info;
    if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
    identity[0] = info.dwVolumeSerialNumber;
    identity[1] = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}
bool IdentityOf(const std::string& path, uint64_t identity[2]) {
    const HANDLE handle =
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const bool ok = IdentityOf(handle, identity);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    return ok;
}
bool IsStandardStream(const std::string& path) {
    uint64_t file[2], stream[2];
    if (!IdentityOf(path, file)) return false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (IdentityOf(HANDLE(_get_osfhandle(fd)), stream) && stream[0] == file[0] &&
            stream[1] == file[1])
            return true;
    }
    return false;
}
#else
constexpr int kNoTerminal = O_NOCTTY;
bool IsLink(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
// mkstemp makes the file private: an existing file keeps its mode, a new one gets the mode a
// plain new file would have.
void KeepMode(int fd, mode_t mode) {
    fchmod(fd, mode);
}
int Flush(int fd) {
    return fsync(fd);
}
int Replace(const char* from, const char* to) {
    return rename(from, to);
}
int PutNew(const char* from, const char* to) {
    if (link(from, to) != 0) return -1;
    unlink(from);
    return 0;
}
// A second name for the file at `path`, so that it can be put back: a hard link where the file
// system has them, else the file itself moved aside.
int KeepAside(const char* path, const char* aside) {
    if (link(path, aside) == 0) return 0;
    if (errno == EEXIST || errno == ENOSPC || errno == EDQUOT) return -1;
    return rename(path, aside);
}
bool IsStandardStream(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return false;
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat s;
        if (fstat(fd, &s) == 0 && s.st_dev == st.st_dev && s.st_ino == st.st_ino) return true;
    }
    return false;
}
#endif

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
        if (!IsLink(at)) return at;
#ifdef _WIN32
        break;
#else
        struct stat st;
        lstat(at.c_str(), &st);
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
#endif
    }
    error = "too many levels of symbolic links";
    return "";
}

// The absolute name of `path` with "." and ".." resolved: the system's real name of it, or of
// the nearest folder above it that exists, followed by the rest.
std::string ResolvedName(const std::string& path) {
#ifdef _WIN32
    char full[MAX_PATH * 4];
    if (!_fullpath(full, path.c_str(), sizeof full)) return path;
    std::string name = full;
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    return name;
#else
    if (char* real = realpath(path.c_str(), nullptr)) {
        std::string name = real;
        std::free(real);
        return name;
    }
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ResolvedName("./" + path);
    const std::string leaf = path.substr(slash + 1);
    const std::string folder = ResolvedName(slash == 0 ? "/" : path.substr(0, slash));
    if (leaf.empty() || leaf == ".") return folder;
    if (leaf == "..") return folder.substr(0, std::max<size_t>(folder.find_last_of('/'), 1));
    return folder + (folder.back() == '/' ? "" : "/") + leaf;
#endif
}

// Where writing `path` writes: links followed as Begin follows them, the name resolved.
std::string WrittenName(const std::string& path) {
    std::string error;
    const std::string real = FollowLinks(path, error);
    return ResolvedName(real.empty() ? path : real);
}

}  // namespace

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
#ifdef S_ISSOCK
    if (S_ISSOCK(mode)) return "a socket";
#endif
    return "a special file";
}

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
    if (exists && target == Target::kStream && (!S_ISREG(st.st_mode) || IsStandardStream(path))) {
        fd_ = open(path.c_str(), O_WRONLY | kNoTerminal | (S_ISREG(st.st_mode) ? O_APPEND : 0));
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
    mode_t mode = st.st_mode & 07777;
    if (!exists) {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    KeepMode(fd_, mode);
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

#ifdef _WIN32
// Windows has no fopencookie: the stream writes into a copy of the file's descriptor, and a
// failed write shows when the stream closes, without its reason (the run-time's errno is gone
// by then): a file made here, lost anyway, is written once more to learn it.
std::FILE* WholeFile::OpenStream() {
    const int fd = _dup(fd_);
    std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!stream && fd >= 0) _close(fd);
    return stream;
}

void WholeFile::CloseStream(std::FILE* stream) {
    if (std::fclose(stream) == 0 || writeError_ != 0) return;
    writeError_ = EIO;
    if (temporary_ && _write(fd_, "", 1) != 1 && errno != 0) writeError_ = errno;
}
#else
namespace {
ssize_t WriteStream(void* file, const char* bytes, size_t size) {
    return static_cast<WholeFile*>(file)->Write(bytes, size) ? ssize_t(size) : -1;
}
}  // namespace

std::FILE* WholeFile::OpenStream() {
    return fopencookie(this, "w", {nullptr, WriteStream, nullptr, nullptr});
}

void WholeFile::CloseStream(std::FILE* stream) {
    std::fclose(stream);  // a failed write is already kept by Write
}
#endif

bool WholeFile::Commit(std::string& error, bool replace) {
    return Finish(error) && Place(error, replace, false);
}

bool WholeFile::Finish(std::string& error) {
    if (fd_ < 0) {
        error = "not begun";
        return false;
    }
    int failure = writeError_;
    if (!stream_) {
        if (failure == 0 && Flush(fd_) != 0) failure = errno;
    }
    if (close(fd_) != 0 && failure == 0) failure = errno;
    fd_ = -1;
    if (failure == 0) {
        finished_ = true;
        return true;
    }
    Discard();
    error = "cannot write: " + Reason(failure);
    errno = failure;
    return false;
}

bool WholeFile::Place(std::string& error, bool replace, bool keepOld) {
    if (!finished_) {
        error = "not finished";
        return false;
    }
    finished_ = false;
    if (stream_) {
        stream_ = false;
        writing_.clear();
        return true;
    }
    int failure = 0;
    struct stat st;
    if (keepOld && replace && stat(path_.c_str(), &st) == 0) {
        old_ = writing_ + ".old";
        if (!S_ISREG(st.st_mode)) {  // made there meanwhile: never moved aside
            failure = S_ISDIR(st.st_mode) ? EISDIR : EEXIST;
            old_.clear();
        } else if (KeepAside(path_.c_str(), old_.c_str()) != 0) {
            failure = errno;
            old_.clear();
        }
    }
    if (failure == 0 && (replace ? Replace : PutNew)(writing_.c_str(), path_.c_str()) != 0) {
        failure = errno;
        RestoreOld();
    }
    if (failure != 0) unlink(writing_.c_str());
    temporary_ = false;
    FreeSlot(slot_);
    writing_.clear();
    placed_ = failure == 0;
    if (failure == 0) return true;
    error = "cannot write: " + Reason(failure);
    errno = failure;
    return false;
}

void WholeFile::PutBack() {
    if (!placed_) return;
    if (old_.empty()) unlink(path_.c_str());
    RestoreOld();
    placed_ = false;
}

void WholeFile::RestoreOld() {
    if (old_.empty()) return;
    Replace(old_.c_str(), path_.c_str());
    unlink(old_.c_str());  // still there when it was a link to the file in place, which stays
    old_.clear();
}

void WholeFile::ForgetOld() {
    if (!old_.empty()) unlink(old_.c_str());
    placed_ = false;
    old_.clear();
}

void WholeFile::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    finished_ = false;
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
#ifdef _WIN32
    uint64_t x[2], y[2];
    return IdentityOf(a, x) && IdentityOf(b, y) && x[0] == y[0] && x[1] == y[1];
#else
    struct stat x, y;
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
#endif
}

bool OneFile(const std::string& a, const std::string& b) {
    return SameFile(a, b) || WrittenName(a) == WrittenName(b);
}

void RemoveUnfinished() {
    for (int i = 0; i < kSlots; ++i) {
        if (slotUsed[i]) unlink(unfinished[i]);
    }
}

}  // namespace files
