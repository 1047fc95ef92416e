// Telling, naming and decoding a text's encoding. UTF-8 and UTF-16 are read here (their
// byte-order marks and well-formed sequences tell them); a code page is a table of its bytes
// from the system's converter; any other encoding the converter decodes whole.
#include "tools/qv7pack/text/encoding.h"

#include "shared/encodings/cp437.h"
#include "shared/encodings/encoding_names.h"
#include "shared/encodings/system_decoder.h"
#include "tools/messages/failure.h"
#include "tools/messages/wording.h"
#include "tools/qv7pack/text/detection.h"

namespace qv7pack {

namespace {

// Keeps the address of `page`, so the page must outlive the result. The address also serves as
// identity: `DecodeText` compares it with that of `kCp437` to choose how bytes are read.
TextEncoding OfPage(const encodings::CodePage& page, const std::string& why) {
    TextEncoding e;
    e.kind = TextEncoding::Kind::kCodePage;
    e.page = &page;
    e.title = page.title;
    e.why = why;
    return e;
}

// `kind` stays at its default, kUtf8. `bom` matters beyond the title: `DecodeText` skips the first
// three bytes when it is set, so it must agree with the bytes.
TextEncoding Utf8(bool bom, const std::string& why) {
    TextEncoding e;
    e.bom = bom;
    e.title = bom ? "UTF-8 with a byte-order mark" : "UTF-8";
    e.why = why;
    return e;
}

// `bom` is set without a test because both callers come here only after `Utf16Bom` found a mark,
// and `DecodeText` leaves out the first two bytes of UTF-16 unconditionally.
TextEncoding Utf16(bool littleEndian, const std::string& why) {
    TextEncoding e;
    e.kind = littleEndian ? TextEncoding::Kind::kUtf16Le : TextEncoding::Kind::kUtf16Be;
    e.bom = true;
    e.title = std::string("UTF-16 ") + (littleEndian ? "LE" : "BE") + " with a byte-order mark";
    e.why = why;
    return e;
}

int Utf16Bom(const std::vector<uint8_t>& bytes) {  // 1 little-endian, 2 big-endian, 0 none
    if (bytes.size() < 2) return 0;
    if (bytes[0] == 0xFF && bytes[1] == 0xFE) return 1;
    if (bytes[0] == 0xFE && bytes[1] == 0xFF) return 2;
    return 0;
}

// Both numbers count from 1, and the column counts decoded characters, not bytes.
std::string Where(size_t line, size_t column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// "a", "a or b", "a, b or c".
std::string Series(const std::vector<std::string>& items, const char* last) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // The last item is joined by the word, the earlier ones by commas: with three items, i = 1
        // adds ", " and i = 2 adds " or ". One item gets no separator, and no items give an empty
        // string.
        if (i > 0) text += i + 1 == items.size() ? std::string(" ") + last + " " : ", ";
        text += items[i];
    }
    return text;
}

std::string Titles(const std::vector<const encodings::CodePage*>& pages) {
    std::vector<std::string> titles;
    for (const encodings::CodePage* page : pages) titles.push_back(page->title);
    return Series(titles, "and");
}

// The encoding `from` names: the name folded (encoding_names.h) for UTF-8, UTF-16 and the code
// pages, else as the converter takes it; empty when neither knows it.
std::optional<TextEncoding> Named(const std::string& from, const std::vector<uint8_t>& bytes,
                                  const std::string& path) {
    const std::string why = "named by --from";
    const encodings::EncodingName* row = encodings::FindEncodingName(from);
    // A name the table lacks goes on as it was typed, so the code pages and the converter still
    // get to try it.
    const std::string name = row ? row->name : from;
    if (name == "utf-8") return Utf8(StartsWithBom(bytes), why);
    if (name == "utf-16") {
        // The name does not say the byte order, only the mark does, so UTF-16 without one is
        // refused even when it was named.
        const int bom = Utf16Bom(bytes);
        if (bom == 0) Fail(path + ": no UTF-16 byte-order mark (FF FE or FE FF) at its start");
        return Utf16(bom == 1, why);
    }
    // Tried before the converter, so a code page known here is decoded by its table, byte by byte.
    if (const encodings::CodePage* page = encodings::FindCodePage(name)) return OfPage(*page, why);
    // Empty rather than a failure: `ChooseEncoding` turns it into the message that lists the
    // closest names.
    if (!encodings::SystemDecodes(name)) return std::nullopt;
    TextEncoding e;
    e.kind = TextEncoding::Kind::kSystem;
    e.system = name;
    e.title = row ? row->title : from;
    e.why = why;
    return e;
}

}  // namespace

bool StartsWithBom(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

// Text of ASCII alone, or no bytes at all, gives false, which leaves it to the ASCII test in
// `TellEncoding`.
bool IsUtf8Text(const std::vector<uint8_t>& bytes) {
    bool beyondAscii = false;
    for (size_t at = 0; at < bytes.size();) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        uint32_t c = 0;
        if (!encodings::NextUtf8(bytes.data(), bytes.size(), at, c)) return false;
        beyondAscii = true;
    }
    return beyondAscii;
}

// The order matters. The marks come first because they settle the question by themselves. UTF-8
// comes before the code pages because its sequences are also characters in many of them: C3 A9 is
// one letter in UTF-8 but two characters in Windows-1252. Detection is last, as it expects bytes
// past ASCII that are not UTF-8.
std::optional<TextEncoding> TellEncoding(const std::vector<uint8_t>& bytes,
                                         const ShowsCharacter& shows) {
    if (StartsWithBom(bytes)) return Utf8(true, "told by its byte-order mark");
    if (const int bom = Utf16Bom(bytes)) return Utf16(bom == 1, "told by its byte-order mark");
    if (IsUtf8Text(bytes)) return Utf8(false, "told by its bytes: well-formed UTF-8 past ASCII");
    // Stays true for an empty text, which is therefore told as ASCII and never reaches detection.
    bool ascii = true;
    for (uint8_t b : bytes) ascii &= b < 0x80;
    if (ascii) {
        // ASCII borrows code page 437, so `DecodeText` passes the bytes through unchanged; only
        // the title differs.
        TextEncoding e = OfPage(encodings::kCp437, "only ASCII");
        e.title = "ASCII";
        return e;
    }
    const Detection d = DetectCodePage(bytes, shows);
    if (d.page == nullptr) return std::nullopt;
    std::string why = "told by its bytes: of the encodings editors commonly save, the one in " +
                      std::string("which its ") + Count(d.letters, "letter") +
                      " past ASCII read as one language's, with no control code or stray symbol";
    if (!d.same.empty()) why += " (" + Titles(d.same) + " give the same text)";
    return OfPage(*d.page, why);
}

// Follows the same steps as `Named` and should change with it. It sees no bytes, so a text named
// utf-16 can still be refused there for lacking its mark.
bool KnownEncoding(const std::string& name) {
    const encodings::EncodingName* row = encodings::FindEncodingName(name);
    const std::string folded = row ? row->name : name;
    return folded == "utf-8" || folded == "utf-16" || encodings::FindCodePage(folded) ||
           encodings::SystemDecodes(folded);
}

std::string UnknownEncoding(const std::string& name) {
    return "--from takes utf-8, utf-16 or an encoding the system converts (windows-1250, " +
           std::string("iso-8859-2, koi8-r, cp437, ...), not ") + name +
           "; the closest: " + Series(encodings::ClosestEncodingNames(name), "or");
}

TextEncoding ChooseEncoding(const std::vector<uint8_t>& bytes, const std::string& path,
                            const std::string& from, const ShowsCharacter& shows) {
    // A given name wins over whatever the bytes tell, byte-order marks included; bytes that do not
    // fit it are refused later, in `DecodeText`.
    if (!from.empty()) {
        if (std::optional<TextEncoding> named = Named(from, bytes, path)) return *named;
        throw EncodingInDoubt(UnknownEncoding(from));
    }
    if (std::optional<TextEncoding> told = TellEncoding(bytes, shows)) return *told;
    std::vector<std::string> likeliest;
    // Detection runs a second time here because `TellEncoding` returns empty without passing on
    // the likeliest pages.
    for (const encodings::CodePage* page : DetectCodePage(bytes, shows).likeliest)
        likeliest.push_back(page->name);
    throw EncodingInDoubt(path + ": not UTF-8, and its bytes do not tell which code page it is " +
                          "in; say it with --from (the likeliest: " + Series(likeliest, "or") +
                          "; \"ANSI\" in a Windows editor is windows-1252 in Western Europe, " +
                          "windows-1250 in Central Europe, windows-1251 for Cyrillic)");
}

std::vector<uint32_t> DecodeText(const std::vector<uint8_t>& bytes, const TextEncoding& encoding,
                                 const std::string& path) {
    std::vector<uint32_t> characters;
    characters.reserve(bytes.size());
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
                         std::to_string(at) + "); if it is in another encoding, say which " +
                         "with --from (windows-1252, windows-1250, iso-8859-2, cp437, ...)");
                }
                add(c);
            }
            break;
        case TextEncoding::Kind::kUtf16Le:
        case TextEncoding::Kind::kUtf16Be: {
            const bool little = encoding.kind == TextEncoding::Kind::kUtf16Le;
            // Reads two bytes, so the caller must first make sure that `at + 1` is inside the
            // text.
            const auto unit = [&](size_t at) {
                return uint32_t(little ? bytes[at] | bytes[at + 1] << 8
                                       : bytes[at] << 8 | bytes[at + 1]);
            };
            for (size_t at = 2; at < bytes.size(); at += 2) {
                const auto bad = [&](const char* what) {
                    Fail(path + ": not UTF-16 at " + Where(line, column) + " (byte " +
                         std::to_string(at) + ", " + what + ")");
                };
                // `Fail` must not return here, since `unit` would then read past the end. With 5
                // bytes, `at` reaches 4 and the second byte of the unit is missing.
                if (at + 1 >= bytes.size()) bad("half a character at the end");
                uint32_t c = unit(at);
                if (c >= 0xDC00 && c <= 0xDFFF) bad("a low surrogate alone");
                if (c >= 0xD800 && c <= 0xDBFF) {
                    if (at + 3 >= bytes.size()) bad("a high surrogate alone");
                    const uint32_t low = unit(at + 2);
                    if (low < 0xDC00 || low > 0xDFFF) bad("a high surrogate alone");
                    // Each surrogate carries ten bits of what lies above U+FFFF: D83D DE00 gives
                    // 10000h + (3Dh << 10) + 200h = 1F600h.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    // Steps over the low surrogate; the loop's own step covers the high one.
                    at += 2;
                }
                add(c);
            }
            break;
        }
        case TextEncoding::Kind::kCodePage:
            for (size_t at = 0; at < bytes.size(); ++at) {
                const uint8_t b = bytes[at];
                // These values are codes, not Unicode: byte 82h stays 82h and does not become
                // U+00E9. Whoever uses the result has to look at `encoding.page` to know which of
                // the two it holds.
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
        case TextEncoding::Kind::kSystem: {
            std::vector<uint32_t> decoded;
            const size_t bad =
                encodings::SystemDecode(encoding.system, bytes.data(), bytes.size(), decoded);
            // Added before the check for failure, so that `line` and `column` have moved past what
            // was decoded when the message is built.
            for (uint32_t c : decoded) add(c);
            if (bad != encodings::kDecodedWhole) {
                // `bad` is an offset into the bytes and may lie at their end, where there is no
                // byte to print.
                Fail(path + ": byte " + std::to_string(bad) + " (" +
                     (bad < bytes.size() ? Hex(bytes[bad]) : std::string("the end")) + ", at " +
                     Where(line, column) + ") starts no character of " + encoding.title);
            }
            break;
        }
    }
    return characters;
}

}  // namespace qv7pack
