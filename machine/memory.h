// The PC's memory as the program sees it: conventional memory at linear 0 (the first megabyte),
// windows of linear addresses onto host memory (frame buffer mappings, and aliases of the
// program's own stack and heap), and the run-time heap with its limits.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pc {

constexpr uint32_t kConventionalBytes = 1 << 20;
constexpr size_t kPageBytes = 4096;  // the host's pages, whose protection can change

// Host memory that starts zeroed. Large blocks of calloc are fresh zero pages from the system,
// so a machine costs only the memory a run touches, however often one is made.
class ZeroedBytes {
  public:
    explicit ZeroedBytes(size_t size);  // starts on a 4 KB page
    ~ZeroedBytes() { free(allocated_); }
    ZeroedBytes(const ZeroedBytes&) = delete;
    ZeroedBytes& operator=(const ZeroedBytes&) = delete;
    uint8_t* data() { return bytes_; }
    const uint8_t* data() const { return bytes_; }
    size_t size() const { return size_; }
    bool Holds(const uint8_t* p) const {
        return uintptr_t(p) >= uintptr_t(bytes_) && uintptr_t(p) < uintptr_t(bytes_) + size_;
    }

  private:
    void* allocated_;
    uint8_t* bytes_;
    size_t size_;
};

struct Memory {
    Memory();

    struct Window {  // a range of linear addresses and the host memory behind it
        uint32_t linear, size;
        uint8_t* host;
    };
    ZeroedBytes conventional;
    std::vector<Window> mappings;
    std::vector<Window> aliases;
    uint32_t nextMapping = 0xE0000000;
    uint32_t nextAlias = 0x40000000;

    // The host memory behind `size` bytes at `linear`, or null where nothing is (a page fault).
    uint8_t* Translate(uint32_t linear, uint32_t size);
    // The linear address of host memory; the program's own memory gets a window of its own.
    uint32_t LinearOf(const void* pointer, uint32_t size);
    // A window onto `size` bytes of host memory at the next free linear addresses.
    uint32_t Map(uint8_t* host, uint32_t size);
    bool Unmap(uint32_t linear);  // false when no mapping starts there
};

// A PC of the program's time: its extended memory, where the DOS extender keeps the heap.
constexpr uint32_t kDefaultExtendedMegabytes = 64;
constexpr uint32_t kMaxExtendedMegabytes = 4095;  // what a 32-bit extender can address

struct Heap {
    Heap() = default;
    ~Heap();  // releases the blocks a run left
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    uint64_t limit = UINT64_MAX;  // bytes the program may hold at once
    uint64_t refuse = 0;          // the N-th request is refused (0: none)

    struct Block {
        void* pointer;
        uint32_t size;
    };
    std::vector<Block> blocks;
    uint64_t inUse = 0, requests = 0;

    enum class Answer { kGranted, kRefused, kNoHostMemory };
    // The next request: a fresh zeroed block in `block` when granted.
    Answer Allocate(uint32_t size, void*& block);
    // Frees a block the heap gave, telling its size; false for any other pointer.
    bool Free(void* block, uint32_t& size);
};

}  // namespace pc
