// Control characters escaped, the rest of valid UTF-8 as it is.
#include "tools/messages/printable.h"

#include <cstdint>

#include "shared/encodings/cp437.h"
#include "tools/messages/wording.h"

namespace qv7pack {

namespace {

// C1 controls, the marks, embeddings, overrides and isolates of text direction, and the line
// and paragraph separators: a terminal or an editor acts on them instead of showing them.
bool IsControl(uint32_t c) {
    return (c >= 0x80 && c < 0xA0) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string ByteEscape(uint8_t b) {
    const char digits[] = "0123456789abcdef";
    return std::string("\\x") + digits[b >> 4] + digits[b & 15];
}

}  // namespace

std::string Printable(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        uint32_t c = 0;
        if (!encodings::NextUtf8(text, at, c)) {
            shown += ByteEscape(uint8_t(text[at++]));
        } else if (c < 0x20 || c == 0x7F) {
            shown += ByteEscape(uint8_t(c));
        } else if (IsControl(c)) {
            shown += CodePoint(c);
        } else {
            shown.append(text, start, at - start);
        }
    }
    return shown;
}

void PrintLine(std::FILE* stream, const std::string& text) {
    const std::string line = Printable(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
}

}  // namespace qv7pack
