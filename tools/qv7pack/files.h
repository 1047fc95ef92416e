// Whole-file reads with a size limit, writes that replace a file only once it is complete, and
// the one way the tool reports a failure.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv7pack {

// A failure to report: the message names the file and what is wrong. Caught in main.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& message);

// "qv7pack: warning: MESSAGE" on standard error.
void Warn(const std::string& message);
// "qv7pack: MESSAGE" on standard error: something the tool did that the user should know.
void Note(const std::string& message);

// The whole of `path`, refused when it is larger than `maxBytes` or cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxBytes);

// Writes `bytes` to a temporary file beside `path` and renames it over `path` once all of it is
// written and flushed. On any failure the temporary file is removed and `path` is untouched.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace qv7pack
