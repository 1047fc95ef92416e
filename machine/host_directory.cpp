// DOS's files in the host's current directory, the drive of every host with a file system.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "machine/dos_files.h"
#include "machine/machine.h"
#include "shared/files/whole_file.h"

namespace pc {

namespace {

// Anything that can be opened as a stream of bytes (a file, a pipe, a device, or a link to one);
// a folder cannot.
bool IsFile(const char* path) {
    struct stat s;
    return stat(path, &s) == 0 && !S_ISDIR(s.st_mode);
}

// A file of the host, read through the C run-time's stream.
class HostFile : public qv7::File {
  public:
    explicit HostFile(FILE* file) : file_(file) {}
    ~HostFile() override { std::fclose(file_); }
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    uint32_t Read(void* dest, uint32_t size) override {
        return uint32_t(std::fread(dest, 1, size, file_));
    }
    bool Seek(int64_t offset, qv7::SeekFrom from) override {
        const int whence = from == qv7::SeekFrom::kStart     ? SEEK_SET
                           : from == qv7::SeekFrom::kCurrent ? SEEK_CUR
                                                             : SEEK_END;
        return fseeko(file_, off_t(offset), whence) == 0;
    }
    int64_t Tell() override { return int64_t(ftello(file_)); }

  private:
    FILE* file_;
};

class HostDirectory : public Drive {
  public:
    std::unique_ptr<qv7::File> Open(const char* name, Opens opens, FileWait& wait) override;
};

// Opens `path` only if it is a regular file, without waiting on anything else: the open does not
// block (a FIFO's would wait for a writer), and the file is asked what it is once it is open.
FILE* OpenRegular(const char* path) {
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

std::string FindDosFile(const char* name) {
    if (IsFile(name)) return name;
    DosNameMatch match(name);
    DIR* dir = opendir(".");
    if (!dir) return match.Found();
    while (const dirent* entry = readdir(dir)) {
        if (match.Wants(entry->d_name) && IsFile(entry->d_name)) match.Offer(entry->d_name);
    }
    closedir(dir);
    return match.Found();
}

bool WouldOverwriteDosFile(const std::string& path, const char* name) {
    const std::string found = FindDosFile(name);
    if (!found.empty() && files::SameFile(path, found)) return true;
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    return DosNameMatch(name).Wants(last.c_str()) && files::SameFile(folder, ".");
}

std::unique_ptr<qv7::File> HostDirectory::Open(const char* name, Opens opens, FileWait& wait) {
    const std::string found = FindDosFile(name);
    if (found.empty()) return nullptr;
    FILE* file = opens == Opens::kRegularOnly ? OpenRegular(found.c_str())
                 : IsSpecial(found.c_str())   ? OpenWhenReadable(found.c_str(), name, wait)
                                              : std::fopen(found.c_str(), "rb");
    if (!file) return nullptr;
    return std::make_unique<HostFile>(file);
}

Drive& CurrentDirectory() {
    static HostDirectory directory;
    return directory;
}

// A machine of a host with a file system finds DOS's files in the current directory.
Machine::Machine(MachineConfig config, Host& host)
    : Machine(std::move(config), host, CurrentDirectory()) {}

}  // namespace pc
