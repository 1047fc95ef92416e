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

// What a drive does while a file it opens has nothing to read yet (a FIFO with no writer, a
// terminal): between two looks at it, time passes; false gives the file up as unreadable.
// `looks` counts the looks of this open so far.
class FileWait {
  public:
    virtual ~FileWait() = default;
    virtual bool LookAgain(const char* name, int looks) = 0;
};

// Where DOS finds files by name.
class Drive {
  public:
    virtual ~Drive() = default;
    // Null: no such file, or none that can be read.
    virtual std::unique_ptr<qv7::File> Open(const char* name, Opens opens, FileWait& wait) = 0;
};

// The host's current directory. Anything that opens as a stream of bytes is a file: a pipe or a
// device too, as on DOS, unless only a regular file is asked for. A FIFO or device is opened
// without blocking (a FIFO with no writer would hold the open for good) and handed over once it
// has something to read; until then the drive waits as `wait` says.
Drive& CurrentDirectory();

// The entry of the host's current directory that DOS would open as `name`; empty when none.
std::string FindDosFile(const char* name);

// True when writing `path` would write over what DOS opens as `name` in the host's current
// directory: the file FindDosFile finds (the same file, through links), or any entry of the
// current directory spelt as `name` but for case, which a later run would find.
bool WouldOverwriteDosFile(const std::string& path, const char* name);

// Files the host gives the machine, held in memory: name to bytes.
class MemoryDrive : public Drive {
  public:
    // The file `name` of `size` bytes, which the host then fills; a file of that name is
    // replaced.
    uint8_t* Add(const std::string& name, uint32_t size);
    std::unique_ptr<qv7::File> Open(const char* name, Opens opens, FileWait& wait) override;

  private:
    struct Given {
        std::string name;
        std::unique_ptr<uint8_t[]> bytes;  // left as they come: the host writes every one
        uint32_t size = 0;
    };
    std::vector<std::unique_ptr<Given>> files_;  // each where open files read it
};

// The run's file table: files opened on the machine's drive, held until closed or the run ends.
class DosFiles {
  public:
    DosFiles(Drive& drive, FileWait& wait) : drive_(drive), wait_(wait) {}
    qv7::File* Open(const char* name, Opens opens);
    void Close(qv7::File* file);
    size_t OpenCount() const { return open_.size(); }

  private:
    Drive& drive_;
    FileWait& wait_;
    std::vector<std::unique_ptr<qv7::File>> open_;
};

}  // namespace pc
