// Decimal numbers and comma lists of command lines.
#include "shared/command_line/values.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace command_line {

// Turns argument text into values: digits alone make a number, since strtoull itself would also
// take leading spaces and a sign.
std::optional<uint64_t> ParseNumber(const std::string& text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
    // strtoull sets errno on overflow but leaves it alone on success.
    errno = 0;
    const uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0) return std::nullopt;
    return value;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // The end closes the last part: "a,,b" gives "a", "", "b", and an empty text one empty
        // part.
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

}  // namespace command_line
