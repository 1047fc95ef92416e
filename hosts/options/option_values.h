// The values the hosts' options take alike: decimal numbers, comma lists, and the size of the
// PC's extended memory (--memory MB), with its range and its message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace options {

// A decimal number of digits only; none for anything else or a number too large.
std::optional<uint64_t> ParseNumber(const std::string& text);

// `text` cut at every `separator`.
std::vector<std::string> Split(const std::string& text, char separator);

// The value of --memory: megabytes from 1 to pc::kMaxExtendedMegabytes, or the option's
// message (without the host's name) when it is anything else.
struct MemoryOption {
    uint32_t megabytes = 0;
    std::string error;  // empty when the value is good
};
MemoryOption ParseMemoryOption(const std::string& value);

}  // namespace options
