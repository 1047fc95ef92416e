// The values command lines take alike: decimal numbers and comma lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace command_line {

// A decimal number of digits only; none for anything else or a number too large.
std::optional<uint64_t> ParseNumber(const std::string& text);

// `text` cut at every `separator`.
std::vector<std::string> Split(const std::string& text, char separator);

}  // namespace command_line
