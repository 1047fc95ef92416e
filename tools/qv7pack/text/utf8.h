// Telling a UTF-8 file: the byte-order mark editors may write, and text that reads right only
// as UTF-8.
#pragma once

#include <cstdint>
#include <vector>

namespace qv7pack {

bool StartsWithBom(const std::vector<uint8_t>& bytes);

// True when all of `bytes` is well-formed UTF-8 with at least one character past ASCII.
bool IsUtf8Text(const std::vector<uint8_t>& bytes);

}  // namespace qv7pack
