// Conventional memory, the windows of linear addresses, and the heap.
#include "machine/memory.h"

#include <cstdlib>
#include <new>

namespace pc {

// Large blocks come from the system already zero and untouched; the start moves on to the next
// page boundary, where a page's protection can be changed without touching another block.
ZeroedBytes::ZeroedBytes(size_t size) : allocated_(calloc(size + kPageBytes - 1, 1)), size_(size) {
    if (!allocated_) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(allocated_) +
             (kPageBytes - uintptr_t(allocated_) % kPageBytes) % kPageBytes;
}

Memory::Memory() : conventional(kConventionalBytes) {}

uint8_t* Memory::Translate(uint32_t linear, uint32_t size) {
    const uint64_t end = uint64_t(linear) + size;
    if (end <= kConventionalBytes) return conventional.data() + linear;
    for (const auto* list : {&mappings, &aliases}) {
        for (const Window& w : *list) {
            if (linear >= w.linear && end <= uint64_t(w.linear) + w.size)
                return w.host + (linear - w.linear);
        }
    }
    return nullptr;
}

uint32_t Memory::LinearOf(const void* pointer, uint32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    const uint8_t* conv = conventional.data();
    if (p >= conv && p + size <= conv + kConventionalBytes) return uint32_t(p - conv);
    for (const auto* list : {&mappings, &aliases}) {
        for (const Window& w : *list) {
            if (p >= w.host && p + size <= w.host + w.size) return w.linear + uint32_t(p - w.host);
        }
    }
    // The program's own memory (its stack and heap): give it a window of linear addresses.
    constexpr size_t kMaxAliases = 64;
    if (aliases.size() == kMaxAliases) aliases.erase(aliases.begin());
    const uint32_t span = (size + 4095u) & ~4095u;
    aliases.push_back({nextAlias, size, const_cast<uint8_t*>(p)});
    const uint32_t linear = nextAlias;
    nextAlias += span ? span : 4096u;
    return linear;
}

// Mappings start on megabyte boundaries.
uint32_t Memory::Map(uint8_t* host, uint32_t size) {
    const uint32_t linear = nextMapping;
    mappings.push_back({linear, size, host});
    nextMapping += (size + 0xFFFFFu) & ~0xFFFFFu;
    return linear;
}

// Mappings never share a linear address: at most one starts at `linear`.
bool Memory::Unmap(uint32_t linear) {
    return std::erase_if(mappings, [&](const Window& w) { return w.linear == linear; }) > 0;
}

Heap::~Heap() {
    for (const Block& b : blocks) free(b.pointer);
}

Heap::Answer Heap::Allocate(uint32_t size, void*& block) {
    const uint64_t n = ++requests;
    if (n == refuse || inUse + size > limit) return Answer::kRefused;
    // Fresh blocks are zeroed, so that a run is the same every time whatever the heap held.
    block = calloc(size ? size : 1, 1);
    if (!block) return Answer::kNoHostMemory;
    blocks.push_back({block, size});
    inUse += size;
    return Answer::kGranted;
}

bool Heap::Free(void* block, uint32_t& size) {
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].pointer != block) continue;
        size = blocks[i].size;
        inUse -= size;
        blocks.erase(blocks.begin() + long(i));
        free(block);
        return true;
    }
    return false;
}

}  // namespace pc
