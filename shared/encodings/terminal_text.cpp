// The terminal's character set from the system's converter: each byte's character, of those a
// terminal prints (20h to 7Eh, A0h to FFh); the others are never written.
#include "shared/encodings/terminal_text.h"

#include <vector>

#include "shared/encodings/cp437.h"
#include "shared/encodings/encoding_names.h"
#include "shared/encodings/system_decoder.h"

namespace encodings {

TerminalText::TerminalText(const std::string& codeset) {
    for (int code = 0; code < 256; ++code) shown_[size_t(code)] = kCp437ToUnicode[code];
    shown_[0] = ' ';  // the PC shows code 0 as a blank
    const EncodingName* row = FindEncodingName(codeset);
    utf8_ = row && std::string(row->name) == "utf-8";
    if (utf8_) return;
    const bool known = SystemDecodes(codeset);
    for (int b = 0x20; b < 0x100; ++b) {
        if (b >= 0x7F && b < 0xA0) continue;
        const uint8_t byte = uint8_t(b);
        std::vector<uint32_t> c;
        if (!known) {
            if (b < 0x7F) bytes_.emplace(uint32_t(b), byte);
        } else if (SystemDecode(codeset, &byte, 1, c) == kDecodedWhole && c.size() == 1) {
            bytes_.emplace(c[0], byte);
        }
    }
}

void TerminalText::Lay(uint8_t code, uint32_t character) {
    if (code != '\r' && code != '\n' && code != '\t') shown_[code] = character;
}

std::string TerminalText::Convert(const uint8_t* bytes, size_t size) const {
    std::string out;
    out.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        const uint8_t code = bytes[i];
        if (code == '\r' || code == '\n' || code == '\t') {
            out += char(code);
            continue;
        }
        uint32_t c = shown_[code];
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = '?';  // a laid letter that is a control
        if (utf8_) {
            AppendUtf8(out, c);
            continue;
        }
        const auto found = bytes_.find(c);
        out += found == bytes_.end() ? '?' : char(found->second);
    }
    return out;
}

}  // namespace encodings
