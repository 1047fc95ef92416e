// qv7pack check: whether an archive, and optionally an info text, would show as meant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv7pack {

// Prints the findings on standard output; true when there is no problem. The info text is
// checked against the heap of a PC of `memoryMegabytes`.
bool Check(const std::string& archivePath, const std::string& infoTextPath,
           uint32_t memoryMegabytes);

// The same for the archive `archive` and, when `infoTextPath` is not empty, the info text
// `info`, already read.
bool CheckData(const std::string& archivePath, const std::vector<uint8_t>& archive,
               const std::string& infoTextPath, const std::vector<uint8_t>& info,
               uint32_t memoryMegabytes);

}  // namespace qv7pack
