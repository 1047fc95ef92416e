// Whole-file reads with a size limit, and writes that replace a file only once it is complete.
// What cannot be done is thrown as a Failure naming the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv7pack {

// The whole of `path`, refused when it is larger than `maxBytes` or cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxBytes);

// Writes `bytes` to a temporary file beside `path` and renames it over `path` once all of it is
// written and flushed. On any failure the temporary file is removed and `path` is untouched.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// An input of a command, as the messages name it: what it is ("the title") and its path.
struct Input {
    std::string what, path;
};

// Throws OutputIsInput, naming both, when `out` is the same file as any of `inputs` (through
// links, by device and inode). Reads nothing.
void RefuseOutputOverInput(const std::string& out, const std::vector<Input>& inputs);

}  // namespace qv7pack
