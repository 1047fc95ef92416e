// Numbers, colours and lists in messages.
#include "tools/messages/wording.h"

#include <cstdio>

namespace qv7pack {

// Small formatters that return message text by value; Listing gathers items one at a time, and
// Lines puts the singular or plural noun before them.
std::string Hex(int code) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", code);
    return text;
}

std::string CodePoint(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", c);
    return text;
}

std::string Rgb(const uint8_t* rgb) {
    char text[24];
    std::snprintf(text, sizeof text, "(%u, %u, %u)", rgb[0], rgb[1], rgb[2]);
    return text;
}

std::string Count(uint64_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

void Listing::Add(const std::string& item) {
    // Each item is counted, but only the first limit_ are stored: with a limit of 2, adding 3, 5,
    // 8 and 9 gives "3, 5 and 2 more".
    if (++count_ <= limit_) text_ += (text_.empty() ? "" : ", ") + item;
}

std::string Listing::text() const {
    if (count_ <= limit_) return text_;
    return text_ + " and " + std::to_string(count_ - limit_) + " more";
}

std::string Lines(const Listing& numbers) {
    return (numbers.count() == 1 ? "line " : "lines ") + numbers.text();
}

}  // namespace qv7pack
