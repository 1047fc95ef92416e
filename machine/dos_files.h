// DOS's files: names found as DOS finds them (a name matches every entry that differs from it
// only in the case of its letters, and a folder is no file), on a drive that is the host's
// current directory or files the host holds in memory, and the file table of a run, whose open
// files the machine closes when the run ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "seam/platform.h"

// The seam's open file, as the machine keeps it: a file of a drive and where it is read.
struct qv7::File {
    virtual ~File() = default;
    virtual uint32_t Read(void* dest, uint32_t size) = 0;  // fewer bytes only at the end
    virtual bool Seek(int64_t offset, qv7::SeekFrom from) = 0;
    virtual int64_t Tell() = 0;
};

namespace pc {

// DOS's choice of the entry to open as `name`, among the names offered: the one spelt exactly
// so, else the first (in byte order) whose name differs only in case.
class DosNameMatch {
  public:
    explicit DosNameMatch(const char* name) : name_(name) {}
    bool Wants(const char* entry) const;                 // a match still worth offering
    void Offer(const std::string& entry);                // an entry that Wants() and that is a file
    const std::string& Found() const { return found_; }  // empty when none matched

  private:
    const char* name_;
    std::string found_;
    bool exact_ = false;
};

// What an open takes for a file: anything that reads as a stream of bytes, or only a regular
// file, whose open never waits (a pipe waits for its writer, a device may never end).
enum class Opens { kAnyStream, kRegularOnly };

// Where DOS finds files by name.
class Drive {
  public:
    virtual ~Drive() = default;
    virtual std::unique_ptr<qv7::File> Open(const char* name, Opens opens) = 0;  // null: none
};

// The host's current directory. Anything that opens as a stream of bytes is a file: a pipe or a
// device too, as on DOS, unless only a regular file is asked for.
Drive& CurrentDirectory();

// The entry of the host's current directory that DOS would open as `name`; empty when none.
std::string FindDosFile(const char* name);

// Files the host gives the machine, held in memory: name to bytes.
class MemoryDrive : public Drive {
  public:
    // The file `name` of `size` zero bytes, which the host then fills; a file of that name is
    // replaced.
    uint8_t* Add(const std::string& name, uint32_t size);
    std::unique_ptr<qv7::File> Open(const char* name, Opens opens) override;

  private:
    struct Given {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<std::unique_ptr<Given>> files_;  // each where open files read it
};

// The run's file table: files opened on the machine's drive, held until closed or the run ends.
class DosFiles {
  public:
    explicit DosFiles(Drive& drive) : drive_(drive) {}
    qv7::File* Open(const char* name, Opens opens);
    void Close(qv7::File* file);
    size_t OpenCount() const { return open_.size(); }

  private:
    Drive& drive_;
    std::vector<std::unique_ptr<qv7::File>> open_;
};

}  // namespace pc
