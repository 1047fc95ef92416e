// Parsing of the values the hosts' options share.
#include "hosts/options/option_values.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "machine/memory.h"

namespace options {

// Turns option text into values: digits into a number, a list into its pieces, a memory size into
// a range-checked count or a message.
std::optional<uint64_t> ParseNumber(const std::string& text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit)) return std::nullopt;
    // strtoull sets errno on overflow but does not clear it on success, so an older error would
    // reject a good number.
    errno = 0;
    const uint64_t value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0) return std::nullopt;
    return value;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The extra step at the end closes the last piece: "a,,b" gives three, the middle one empty,
    // and empty text gives one empty piece.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

MemoryOption ParseMemoryOption(const std::string& value) {
    const std::optional<uint64_t> mb = ParseNumber(value);
    if (!mb || *mb < 1 || *mb > pc::kMaxExtendedMegabytes)
        return {0, "--memory wants megabytes from 1 to " +
                       std::to_string(pc::kMaxExtendedMegabytes) + ", not '" + value + "'"};
    return {uint32_t(*mb), ""};
}

}  // namespace options
