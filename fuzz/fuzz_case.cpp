// Making a fuzz case from the fuzzer's input.
#include "fuzz/fuzz_case.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "format/data_format.h"

namespace fuzz {

namespace {

// Reads the input front to back; past its end every byte is 0.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    // Reading past the end leaves at_ where it is, so Left() stays 0 and a short input still makes
    // a complete case.
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t Little(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    size_t Left() const { return size_ - std::min(at_, size_); }
    // Does no bounds check: the caller must keep n within Left(). The pointer leads into the
    // fuzzer's input, not to a copy.
    const uint8_t* Take(size_t n) {
        const uint8_t* p = data_ + at_;
        at_ += n;
        return p;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The modulo lets any byte name a block.
const qv7::ArchiveBlock& Block(uint32_t index) {
    return qv7::kArchiveBlocks[index % qv7::kArchiveBlockCount];
}

constexpr uint32_t kMaxInfoBytes = 1 << 20;

}  // namespace

FuzzCase MakeCase(const uint8_t* data, size_t size, const std::vector<uint8_t>& base) {
    Reader in(data, size);
    FuzzCase c;
    const uint8_t flags = in.Byte();
    c.haveArchive = !(flags & 1);
    c.haveInfo = !(flags & 2);
    const uint8_t memory = in.Byte();
    if (flags & 4) c.memoryMegabytes = 1 + memory % 64;
    c.refuseAlloc = in.Byte();

    c.archive = base;
    const uint8_t cutKind = in.Byte();
    const qv7::ArchiveBlock& cutBlock = Block(in.Byte());
    // Read even when there is no cut, so the fields behind it keep their places. The modulo puts
    // the cut inside the block, and offset 0 drops the block whole.
    const uint32_t cutOffset = in.Little(3) % cutBlock.size;
    if (cutKind & 1) c.archive.resize(cutBlock.offset + cutOffset);

    const uint8_t keys = in.Byte() % 9;
    uint32_t retrace = 0;
    for (uint8_t k = 0; k < keys; ++k) {
        // Steps add up, which keeps the keys in retrace order: steps 3, 0, 5 give retraces 3, 3,
        // 8.
        retrace += in.Byte() % 8;
        c.keys.push_back({retrace, in.Byte()});
    }

    const uint32_t wanted = in.Little(2);
    const uint32_t repeats = in.Byte() + 1u;
    const uint32_t infoLength = std::min<uint32_t>(wanted, uint32_t(in.Left()));
    const uint8_t* text = in.Take(infoLength);
    // Only whole copies are added: a text of 65,535 bytes with 256 repeats stops after 16 copies,
    // 1,048,560 bytes.
    for (uint32_t r = 0; r < repeats && c.info.size() + infoLength <= kMaxInfoBytes; ++r) {
        c.info.insert(c.info.end(), text, text + infoLength);
    }

    // Each pass takes at least the block byte, so the loop ends.
    while (in.Left() > 0) {
        const qv7::ArchiveBlock& block = Block(in.Byte());
        const uint32_t offset = in.Little(3) % block.size;
        const uint32_t length = in.Little(2);
        const uint8_t mode = in.Byte();
        // At least 1, as offset is below the block's size; it keeps a patch from running into the
        // next block.
        const uint32_t room = block.size - offset;
        const uint32_t at = block.offset + offset;
        if (mode & 1) {
            const uint8_t fill = in.Byte();
            // Mode 7 gives a shift of 3, so length 100 fills up to 800 bytes.
            const uint32_t n = std::min(room, length << (mode >> 1 & 3));
            // The size test drops what lies behind the cut; a patch never lengthens the archive.
            for (uint32_t i = 0; i < n && at + i < c.archive.size(); ++i) c.archive[at + i] = fill;
        } else {
            const uint32_t n = std::min({room, length, uint32_t(in.Left())});
            // Taken in full even if the cut drops them, so that the next patch starts behind them.
            const uint8_t* bytes = in.Take(n);
            for (uint32_t i = 0; i < n && at + i < c.archive.size(); ++i)
                c.archive[at + i] = bytes[i];
        }
    }
    return c;
}

const std::vector<uint8_t>& DemoArchive() {
    static const std::vector<uint8_t> archive = [] {
        std::vector<uint8_t> bytes;
        FILE* file = std::fopen(QV7_FUZZ_DEMO_ARCHIVE, "rb");
        if (file) {
            bytes.resize(qv7::kArchiveBytes);
            // Shrinks to the bytes really read, so a short file fails the size check below, as
            // does a missing one.
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
            std::fclose(file);
        }
        if (bytes.size() != qv7::kArchiveBytes) {
            std::fprintf(stderr, "fuzz: the default demo's archive %s is missing or damaged\n",
                         QV7_FUZZ_DEMO_ARCHIVE);
            std::exit(2);
        }
        return bytes;
    }();
    return archive;
}

}  // namespace fuzz
