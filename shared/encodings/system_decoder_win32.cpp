// The system's converter on Windows: MultiByteToWideChar, by the code page the table names.
#include <windows.h>

#include "shared/encodings/encoding_names.h"
#include "shared/encodings/system_decoder.h"

namespace encodings {

namespace {

unsigned CodePageOf(const std::string& name) {
    const EncodingName* row = FindEncodingName(name);
    return row ? row->windows : 0;
}

// The UTF-16 of the `size` bytes in `codePage`, false when a byte is no character of it.
bool Widen(unsigned codePage, const uint8_t* bytes, size_t size, std::wstring& wide) {
    wide.clear();
    if (size == 0) return true;
    const char* in = reinterpret_cast<const char*>(bytes);
    const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in, int(size), nullptr, 0);
    if (n <= 0) return false;
    wide.resize(size_t(n));
    return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, in, int(size), &wide[0], n) == n;
}

void AppendUtf16(const std::wstring& wide, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t c = uint16_t(wide[i]);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(wide[++i]) - 0xDC00);
        }
        out.push_back(c);
    }
}

}  // namespace

bool SystemDecodes(const std::string& name) {
    const unsigned codePage = CodePageOf(name);
    return codePage != 0 && IsValidCodePage(codePage);
}

size_t SystemDecode(const std::string& name, const uint8_t* bytes, size_t size,
                    std::vector<uint32_t>& out) {
    if (!SystemDecodes(name)) return 0;
    const unsigned codePage = CodePageOf(name);
    // The whole text at once; where some byte is no character, character by character (the
    // shortest run of bytes that converts) up to that byte.
    std::wstring wide;
    if (Widen(codePage, bytes, size, wide)) {
        AppendUtf16(wide, out);
        return kDecodedWhole;
    }
    constexpr size_t kLongestCharacter = 4;
    size_t at = 0;
    while (at < size) {
        size_t n = 1;
        while (n <= kLongestCharacter && at + n <= size && !Widen(codePage, bytes + at, n, wide))
            ++n;
        if (n > kLongestCharacter || at + n > size) break;
        AppendUtf16(wide, out);
        at += n;
    }
    return at;
}

}  // namespace encodings
