// UTF-8 files, told through the shared decoder.
#include "tools/qv7pack/text/utf8.h"

#include <string>

#include "shared/encodings/cp437.h"

namespace qv7pack {

bool StartsWithBom(const std::vector<uint8_t>& bytes) {
    // The size test comes first, so files shorter than three bytes are never indexed past their
    // end.
    return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

bool IsUtf8Text(const std::vector<uint8_t>& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    bool beyondAscii = false;
    // No step here: NextUtf8 must move `at` past each character it decodes.
    for (size_t at = 0; at < text.size();) {
        uint32_t c = 0;
        if (!encodings::NextUtf8(text, at, c)) return false;
        beyondAscii |= c >= 0x80;
    }
    // Empty or pure ASCII input gives false, though it is well-formed UTF-8.
    return beyondAscii;
}

}  // namespace qv7pack
