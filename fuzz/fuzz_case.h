// One case of the archive-reading fuzz targets, made from the fuzzer's input: the data archive
// (the default demo's, cut short and with blocks overwritten), the info text, and for a run of
// the program a key script and the PC's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

struct ScriptedKey {
    uint32_t retrace;  // typed at the start of this retrace
    uint8_t scan;
};

struct FuzzCase {
    bool haveArchive = true;
    std::vector<uint8_t> archive;
    bool haveInfo = true;
    std::vector<uint8_t> info;
    std::vector<ScriptedKey> keys;  // in retrace order
    uint32_t memoryMegabytes = 64;
    uint64_t refuseAlloc = 0;  // the N-th heap request is refused (0: none)
};

// The input, front to back (every field is optional, missing bytes read as 0):
//   flags: bit 0 no archive, bit 1 no info text, bit 2 a smaller PC (the memory byte counts)
//   memory (1 to 64 MB), refuse (the heap request refused, 0 none)
//   cut: u8 kind (0 none, 1 inside a block), u8 block, u24 offset in the block
//   keys: u8 count (0 to 8), then per key u8 retraces after the one before (0 to 7), u8 scan
//   info: u16 length, u8 repeats, then the text, repeated (repeats + 1) times
//   patches to the end: u8 block, u24 offset, u16 length, u8 mode, then the bytes (mode bit 0
//   clear) or one byte filled (length << (mode >> 1 & 3)) times (bit 0 set)
// The archive is the default demo's, which `base` holds.
FuzzCase MakeCase(const uint8_t* data, size_t size, const std::vector<uint8_t>& base);

// The default demo's archive, read once (the build's path); ends the process if it is missing.
const std::vector<uint8_t>& DemoArchive();

}  // namespace fuzz
