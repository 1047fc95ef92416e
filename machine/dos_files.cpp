// DOS's file names, the file table of a run, and files held in memory.
#include "machine/dos_files.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// Folds only the ASCII letters A to Z, whatever the locale; any other byte, such as part of an
// accented letter, has to match exactly.
bool SameButCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        const char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        const char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    // The loop stops at the shorter string's end, so both must end here: "GAME" against "GAME.DAT"
    // compares 0 with '.' and fails.
    return *a == *b;
}

// A file held in memory, read from a position that may lie past its end.
class MemoryFile : public qv7::File {
  public:
    // The bytes are borrowed, not copied, and must outlive this object.
    MemoryFile(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}
    uint32_t Read(void* dest, uint32_t size) override {
        // Past the end the subtraction would wrap to a huge count; 0 makes the read return nothing
        // instead.
        const uint64_t left = position_ < size_ ? size_ - position_ : 0;
        const uint32_t n = uint32_t(std::min<uint64_t>(size, left));
        if (n > 0) std::memcpy(dest, bytes_ + position_, n);
        position_ += n;
        return n;
    }
    bool Seek(int64_t offset, qv7::SeekFrom from) override {
        const int64_t base = from == qv7::SeekFrom::kStart     ? 0
                             : from == qv7::SeekFrom::kCurrent ? int64_t(position_)
                                                               : int64_t(size_);
        // A target before the start is refused and the position stays: with 100 bytes, -100 from
        // the end lands on 0, -101 fails.
        if (offset < -base) return false;
        position_ = uint64_t(base + offset);
        return true;
    }
    int64_t Tell() override { return int64_t(position_); }

  private:
    const uint8_t* bytes_;
    uint32_t size_;
    uint64_t position_ = 0;
};

}  // namespace

bool DosNameMatch::Wants(const char* entry) const {
    return !exact_ && SameButCase(entry, name_);
}

void DosNameMatch::Offer(const std::string& entry) {
    // Relies on Wants() having been asked first, since an offer after the exact one would clear
    // `exact_`. For "game.dat", "GAME.DAT" beats "Game.dat" because 'A' sorts before 'a'.
    exact_ = entry == name_;
    if (exact_ || found_.empty() || entry < found_) found_ = entry;
}

// Names are compared with their case here, so "A.DAT" and "a.dat" are two files. The drive owns
// the buffer returned.
uint8_t* MemoryDrive::Add(const std::string& name, uint32_t size) {
    Given* file = nullptr;
    for (const auto& given : files_) {
        if (given->name == name) file = given.get();
    }
    if (!file) {
        files_.push_back(std::make_unique<Given>());
        file = files_.back().get();
        file->name = name;
    }
    // Not zeroed first: a file of hundreds of megabytes would hold the page that long.
    file->bytes.reset(new uint8_t[size ? size : 1]);
    file->size = size;
    return file->bytes.get();
}

// Every file held in memory is a regular one.
std::unique_ptr<qv7::File> MemoryDrive::Open(const char* name, Opens, FileWait&) {
    // The first pass settles on a name, the second fetches the file stored under it.
    DosNameMatch match(name);
    for (const auto& given : files_) {
        if (match.Wants(given->name.c_str())) match.Offer(given->name);
    }
    for (const auto& given : files_) {
        if (!match.Found().empty() && given->name == match.Found())
            return std::make_unique<MemoryFile>(given->bytes.get(), given->size);
    }
    return nullptr;
}

// The table owns the file; the pointer returned survives growth of `open_`, which moves only the
// owning pointers.
qv7::File* DosFiles::Open(const char* name, Opens opens) {
    std::unique_ptr<qv7::File> file = drive_.Open(name, opens, wait_);
    if (!file) return nullptr;
    open_.push_back(std::move(file));
    return open_.back().get();
}

// Destroys the file, so `file` dangles afterwards; a pointer not in the table changes nothing.
void DosFiles::Close(qv7::File* file) {
    open_.erase(std::remove_if(open_.begin(), open_.end(),
                               [file](const auto& open) { return open.get() == file; }),
                open_.end());
}

}  // namespace pc
