// DOS's files in the host's current directory, the drive of every host with a file system.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

#include "machine/dos_files.h"
#include "machine/machine.h"
#include "machine/regular_file.h"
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
    FILE* file = opens == Opens::kRegularOnly ? OpenRegularFile(found.c_str())
                                              : OpenHostFile(found.c_str(), name, wait);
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
