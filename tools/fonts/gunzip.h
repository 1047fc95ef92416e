// Unpacking gzip files in memory (console fonts are shipped gzipped).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv7pack {

bool IsGzip(const std::vector<uint8_t>& file);

// The unpacked content of the gzip file image `file` of `path`, refused when it is damaged, cut
// short or larger than `maxBytes` (as soon as it is: a bomb costs no more than the limit).
std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& file, const std::string& path,
                            size_t maxBytes);

}  // namespace qv7pack
