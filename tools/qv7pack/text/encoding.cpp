// Telling and decoding a text's encoding. Between Windows-1252 and code page 437, the two that
// editors on a PC save, a byte above 7Fh is a vote where only one of them reads sensibly there:
// a Windows-1252 letter inside a word where code page 437 has box drawing or Greek, its curly
// quotes and dashes where words start and end; a code page 437 letter between letters where
// Windows-1252 has punctuation, a byte Windows-1252 has no character for, box drawing apart from
// any letter. A text with votes for one and none for the other is that one.
#include "tools/qv7pack/text/encoding.h"

#include <initializer_list>

#include "shared/encodings/cp437.h"
#include "tools/qv7pack/messages/failure.h"
#include "tools/qv7pack/messages/wording.h"

namespace qv7pack {

namespace {

bool IsLetter(int b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
bool IsLower(int b) {
    return b >= 'a' && b <= 'z';
}
bool IsDigit(int b) {
    return b >= '0' && b <= '9';
}
bool In(int b, std::initializer_list<int> set) {
    for (int s : set) {
        if (s == b) return true;
    }
    return false;
}

// The votes of the bytes: for Windows-1252, and for code page 437.
struct Votes {
    size_t windows1252 = 0;
    size_t cp437 = 0;
};

Votes CountVotes(const std::vector<uint8_t>& bytes) {
    Votes votes;
    const auto at = [&](size_t i, int step) {
        const int64_t j = int64_t(i) + step;
        return j < 0 || size_t(j) >= bytes.size() ? -1 : int(bytes[size_t(j)]);
    };
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int b = bytes[i];
        if (b < 0x80) continue;
        const int before = at(i, -1), after = at(i, 1);
        const bool letterBefore = IsLetter(before), letterAfter = IsLetter(after);
        const bool inWord = letterBefore && letterAfter;
        const bool apart = !letterBefore && !letterAfter && !IsDigit(before) && !IsDigit(after) &&
                           before < 0x80 && after < 0x80;
        // Windows-1252: letters where code page 437 has box drawing, Greek and symbols (but not
        // its sharp s and micro sign, nor the degree sign, squared or division sign), inside a
        // word of letters and such bytes, at the start of one (capitals) or at its end.
        const auto latinLetter = [](int x) {
            return x >= 0xC0 && !In(x, {0xD7, 0xF7, 0xE1, 0xE6, 0xF8, 0xFD});
        };
        const auto wordy = [&](int x) { return IsLetter(x) || latinLetter(x); };
        if (latinLetter(b) && ((wordy(before) && wordy(after)) ||
                               (b < 0xDF && !wordy(before) && before < 0x80 && IsLower(after)) ||
                               (b >= 0xDF && wordy(before) && !wordy(after) && after < 0x80))) {
            ++votes.windows1252;
        }
        if ((b == 0x92 && IsLower(before) && IsLower(after)) ||              // it's
            (b == 0x93 && !letterBefore && before < 0x80 && letterAfter) ||  // opening quote
            (b == 0x94 && letterBefore && !letterAfter && after < 0x80) ||   // closing quote
            (In(b, {0x96, 0x97}) && before == ' ' && after == ' ') ||        // dashes
            (b == 0x80 && (IsDigit(before) || IsDigit(after)))) {            // the euro sign
            ++votes.windows1252;
        }
        // Code page 437: bytes Windows-1252 has no character for; its letters between letters;
        // box drawing apart from letters and digits.
        if (In(b, {0x81, 0x8D, 0x8F, 0x90, 0x9D})) ++votes.cp437;
        if (b <= 0xA5 && inWord && !In(b, {0x8A, 0x8C, 0x8E, 0x92, 0x9A, 0x9C, 0x9E, 0x9F}))
            ++votes.cp437;
        if (b >= 0xB0 && b <= 0xDF && !In(b, {0xB0, 0xB1, 0xB7, 0xBB}) && apart) ++votes.cp437;
        if (b >= 0xB0 && b <= 0xDF && (at(i, 1) >= 0xB0 && at(i, 1) <= 0xDF) && !letterBefore &&
            !IsLetter(at(i, 2)))
            ++votes.cp437;
    }
    return votes;
}

TextEncoding OfPage(const encodings::CodePage& page, const std::string& title) {
    TextEncoding e;
    e.kind = TextEncoding::Kind::kCodePage;
    e.page = &page;
    e.title = title;
    return e;
}

TextEncoding Utf16(bool littleEndian) {
    TextEncoding e;
    e.kind = littleEndian ? TextEncoding::Kind::kUtf16Le : TextEncoding::Kind::kUtf16Be;
    e.bom = true;
    e.title = std::string("UTF-16 ") + (littleEndian ? "LE" : "BE") + " with a byte-order mark";
    return e;
}

int Utf16Bom(const std::vector<uint8_t>& bytes) {  // 1 little-endian, 2 big-endian, 0 none
    if (bytes.size() < 2) return 0;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) return 1;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) return 2;
    return 0;
}

std::string Where(size_t line, size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool StartsWithBom(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

bool IsUtf8Text(const std::vector<uint8_t>& bytes) {
    bool beyondAscii = false;
    for (size_t at = 0; at < bytes.size();) {
        uint32_t c = 0;
        if (!encodings::NextUtf8(bytes.data(), bytes.size(), at, c)) return false;
        beyondAscii |= c >= 0x80;
    }
    return beyondAscii;
}

std::optional<TextEncoding> TellEncoding(const std::vector<uint8_t>& bytes) {
    TextEncoding utf8;
    if (StartsWithBom(bytes)) {
        utf8.bom = true;
        utf8.title = "UTF-8 with a byte-order mark";
        return utf8;
    }
    if (const int bom = Utf16Bom(bytes)) return Utf16(bom == 1);
    if (IsUtf8Text(bytes)) {
        utf8.title = "UTF-8";
        return utf8;
    }
    bool ascii = true;
    for (uint8_t b : bytes) ascii &= b < 0x80;
    if (ascii) return OfPage(encodings::kCp437, "ASCII");
    const Votes votes = CountVotes(bytes);
    if (votes.windows1252 > 0 && votes.cp437 == 0)
        return OfPage(encodings::kWindows1252, "Windows-1252 (told by its bytes)");
    if (votes.cp437 > 0 && votes.windows1252 == 0)
        return OfPage(encodings::kCp437, "code page 437 (told by its bytes)");
    return std::nullopt;
}

bool KnownEncoding(const std::string& name) {
    return name == "utf-8" || name == "utf-16" || encodings::FindCodePage(name) != nullptr;
}

std::string EncodingNames() {
    return "utf-8, utf-16, " + encodings::CodePageNames();
}

TextEncoding ChooseEncoding(const std::vector<uint8_t>& bytes, const std::string& path,
                            const std::string& from) {
    if (from.empty()) {
        if (std::optional<TextEncoding> told = TellEncoding(bytes)) return *told;
        Fail(path + ": not UTF-8, and its bytes do not tell which code page it is in; say it " +
             "with --from: windows-1252 (\"ANSI\" in Windows editors), cp437 (DOS), " +
             "iso-8859-1, iso-8859-2 or iso-8859-15");
    }
    TextEncoding e;
    if (from == "utf-8") {
        e.bom = StartsWithBom(bytes);
        e.title = e.bom ? "UTF-8 with a byte-order mark" : "UTF-8";
        return e;
    }
    if (from == "utf-16") {
        const int bom = Utf16Bom(bytes);
        if (bom == 0) Fail(path + ": no UTF-16 byte-order mark (FF FE or FE FF) at its start");
        return Utf16(bom == 1);
    }
    const encodings::CodePage* page = encodings::FindCodePage(from);
    return OfPage(*page, page->title);
}

std::vector<uint32_t> DecodeText(const std::vector<uint8_t>& bytes, const TextEncoding& encoding,
                                 const std::string& path) {
    std::vector<uint32_t> characters;
    size_t line = 1, column = 1;
    const auto add = [&](uint32_t c) {
        characters.push_back(c);
        if (c == '\n') ++line, column = 0;
        ++column;
    };
    switch (encoding.kind) {
        case TextEncoding::Kind::kUtf8:
            for (size_t at = encoding.bom ? 3 : 0; at < bytes.size();) {
                uint32_t c = 0;
                if (!encodings::NextUtf8(bytes.data(), bytes.size(), at, c)) {
                    Fail(path + ": not UTF-8 at " + Where(line, column) + " (byte " +
                         std::to_string(at) + "); if it is in a code page, say which with " +
                         "--from (" + encodings::CodePageNames() + ")");
                }
                add(c);
            }
            break;
        case TextEncoding::Kind::kUtf16Le:
        case TextEncoding::Kind::kUtf16Be: {
            const bool little = encoding.kind == TextEncoding::Kind::kUtf16Le;
            const auto unit = [&](size_t at) {
                return uint32_t(little ? bytes[at] | bytes[at + 1] << 8
                                       : bytes[at] << 8 | bytes[at + 1]);
            };
            for (size_t at = 2; at < bytes.size(); at += 2) {
                const auto bad = [&](const char* what) {
                    Fail(path + ": not UTF-16 at " + Where(line, column) + " (byte " +
                         std::to_string(at) + ", " + what + ")");
                };
                if (at + 1 >= bytes.size()) bad("half a character at the end");
                uint32_t c = unit(at);
                if (c >= 0xDC00 && c <= 0xDFFF) bad("a low surrogate alone");
                if (c >= 0xD800 && c <= 0xDBFF) {
                    if (at + 3 >= bytes.size()) bad("a high surrogate alone");
                    const uint32_t low = unit(at + 2);
                    if (low < 0xDC00 || low > 0xDFFF) bad("a high surrogate alone");
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    at += 2;
                }
                add(c);
            }
            break;
        }
        case TextEncoding::Kind::kCodePage:
            for (size_t at = 0; at < bytes.size(); ++at) {
                const uint8_t b = bytes[at];
                if (encoding.page == &encodings::kCp437) {
                    add(b);
                    continue;
                }
                const uint16_t c = encoding.page->toUnicode[b];
                if (c == encodings::kNoCharacter) {
                    Fail(path + ": byte " + Hex(b) + " at " + Where(line, column) +
                         " is no character of " + encoding.page->title);
                }
                add(c);
            }
            break;
    }
    return characters;
}

}  // namespace qv7pack
