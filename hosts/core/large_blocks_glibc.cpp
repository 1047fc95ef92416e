// glibc maps large blocks and unmaps them when freed, but by default raises its threshold for
// that on the first such block freed, which would keep the next runs' blocks in its heap.
#include <malloc.h>

#include "hosts/core/large_blocks.h"

namespace core {

namespace {

constexpr int kMappedBlockBytes = 128 * 1024;  // the C library's own first threshold

}  // namespace

void GiveLargeBlocksBack() {
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
}

}  // namespace core
