// Raw, PSF1 and PSF2 fonts. Every read goes through a cursor that refuses to pass the end of the
// file image, so a damaged font is reported, never read beyond.
#include "tools/fonts/font_load.h"

#include <unordered_map>

#include "shared/encodings/cp437.h"
#include "tools/files/files.h"
#include "tools/fonts/font_unicode.h"
#include "tools/fonts/gunzip.h"
#include "tools/messages/failure.h"

namespace qv7pack {

namespace {

constexpr size_t kFontBytes = kGlyphBytes * kFontGlyphs;

class Cursor {
  public:
    Cursor(const std::vector<uint8_t>& bytes, const std::string& path, size_t at)
        : bytes_(bytes), path_(path), at_(at) {}
    size_t at() const { return at_; }
    bool atEnd() const { return at_ >= bytes_.size(); }
    uint8_t Peek(const char* what) {
        if (at_ >= bytes_.size()) Fail(path_ + ": damaged font (" + what + " cut short)");
        return bytes_[at_];
    }
    uint8_t Byte(const char* what) {
        const uint8_t b = Peek(what);
        ++at_;
        return b;
    }
    uint16_t Word(const char* what) {
        const uint8_t low = Byte(what);
        return uint16_t(low | Byte(what) << 8);
    }
    // One UTF-8 character of the Unicode table.
    uint32_t Utf8() {
        uint32_t c = 0;
        if (!encodings::NextUtf8(bytes_.data(), bytes_.size(), at_, c))
            Fail(path_ + ": damaged font (bad UTF-8 in its Unicode table)");
        return c;
    }
    uint32_t Long(const char* what) {
        const uint16_t low = Word(what);
        return uint32_t(low) | uint32_t(Word(what)) << 16;
    }

  private:
    const std::vector<uint8_t>& bytes_;
    const std::string& path_;
    size_t at_;
};

// Which glyph each Unicode character is drawn with; the first glyph listed for it wins.
using UnicodeMap = std::unordered_map<uint32_t, int>;

void AddCharacter(UnicodeMap& map, uint32_t character, int glyph) {
    map.emplace(character, glyph);
}

// PSF1 table: per glyph, 16-bit characters up to FFFFh; FFFEh starts sequences, which the
// layout does not use.
UnicodeMap ReadPsf1Table(Cursor& in, int glyphs) {
    UnicodeMap map;
    for (int g = 0; g < glyphs; ++g) {
        bool sequences = false;
        for (;;) {
            const uint16_t u = in.Word("Unicode table");
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) sequences = true;
            if (!sequences) AddCharacter(map, u, g);
        }
    }
    return map;
}

// PSF2 table: per glyph, UTF-8 characters up to FFh; FEh starts sequences.
UnicodeMap ReadPsf2Table(Cursor& in, int glyphs) {
    UnicodeMap map;
    for (int g = 0; g < glyphs; ++g) {
        bool sequences = false;
        for (;;) {
            const uint8_t b = in.Peek("Unicode table");
            if (b == 0xFF || b == 0xFE) in.Byte("Unicode table");
            if (b == 0xFF) break;
            if (b == 0xFE) {
                sequences = true;
                continue;
            }
            const uint32_t u = in.Utf8();
            if (!sequences) AddCharacter(map, u, g);
        }
    }
    return map;
}

// Copies the glyph of `height` rows at `glyph` into code `code`, centred in the 16 rows.
void PutGlyph(const uint8_t* glyph, int height, int code, LoadedFont& font) {
    const int top = (kGlyphBytes - height) / 2;
    for (int r = 0; r < height; ++r) font.glyphs[code * kGlyphBytes + top + r] = glyph[r];
}

// Lays the glyphs at `glyphData` out in code page 437 order through `map`, and keeps the glyph
// of every character of it.
void LayOutThroughTable(const uint8_t* glyphData, const UnicodeMap& map, LoadedFont& font) {
    const int top = (kGlyphBytes - font.height) / 2;
    for (const auto& [character, glyph] : map) {
        std::array<uint8_t, kGlyphBytes>& rows = font.characters[character];
        rows.fill(0);
        for (int r = 0; r < font.height; ++r)
            rows[size_t(top + r)] = glyphData[size_t(glyph) * size_t(font.height) + size_t(r)];
    }
    for (int code = 0; code < kFontGlyphs; ++code) {
        int glyph = -1;
        for (uint32_t u : Cp437Candidates(code)) {
            const auto found = map.find(u);
            if (found != map.end()) {
                glyph = found->second;
                break;
            }
        }
        if (glyph < 0) {
            if (code != 0) font.lacking.push_back(code);  // code 0 ends a string, never drawn
            continue;
        }
        PutGlyph(glyphData + size_t(glyph) * font.height, font.height, code, font);
    }
}

// A font without a Unicode table: its first 256 glyphs as they are, or laid out through the code
// page it is in.
void CopyFirstGlyphs(const uint8_t* glyphData, int count, LoadedFont& font) {
    const int n = count < kFontGlyphs ? count : kFontGlyphs;
    if (font.layout != nullptr) {
        UnicodeMap map;
        for (int g = 0; g < n; ++g) {
            const uint16_t c = font.layout->toUnicode[g];
            if (c != encodings::kNoCharacter && (g != 0 || c != 0)) AddCharacter(map, c, g);
        }
        return LayOutThroughTable(glyphData, map, font);
    }
    for (int code = 0; code < n; ++code) {
        PutGlyph(glyphData + size_t(code) * font.height, font.height, code, font);
    }
}

// The height of the glyphs: the program draws 8x16 cells; 8x14 and 8x8 glyphs are centred in
// them.
int CellHeight(const std::string& path, uint32_t width, uint32_t height) {
    if (width != 8 || (height != 16 && height != 14 && height != 8)) {
        Fail(path + ": glyphs of " + std::to_string(width) + "x" + std::to_string(height) +
             " pixels; the program draws 8x16 (8x14 and 8x8 fonts are centred in its rows)");
    }
    return int(height);
}

// A font of no glyphs yet: all 256 codes blank; laid out through `layout` if it has no table.
LoadedFont BlankFont(const encodings::CodePage* layout) {
    LoadedFont font;
    font.glyphs.assign(kFontBytes, 0);
    font.layout = layout;
    return font;
}

LoadedFont ReadPsf1(const std::vector<uint8_t>& bytes, const std::string& path,
                    const encodings::CodePage* layout) {
    LoadedFont font = BlankFont(layout);
    Cursor in(bytes, path, 2);
    const uint8_t mode = in.Byte("header");
    const uint8_t height = in.Byte("header");
    font.height = CellHeight(path, 8, height);
    font.kind = "PSF1 font";
    font.fileGlyphs = (mode & 0x01) ? 512 : 256;
    font.unicodeTable = (mode & 0x06) != 0;
    const size_t glyphBytes = size_t(font.fileGlyphs) * font.height;
    if (bytes.size() < 4 + glyphBytes) {
        Fail(path + ": damaged font (" + std::to_string(font.fileGlyphs) +
             " glyphs announced, the file ends before them)");
    }
    const uint8_t* glyphData = bytes.data() + 4;
    if (!font.unicodeTable) {
        CopyFirstGlyphs(glyphData, font.fileGlyphs, font);
        return font;
    }
    Cursor table(bytes, path, 4 + glyphBytes);
    LayOutThroughTable(glyphData, ReadPsf1Table(table, font.fileGlyphs), font);
    return font;
}

LoadedFont ReadPsf2(const std::vector<uint8_t>& bytes, const std::string& path,
                    const encodings::CodePage* layout) {
    LoadedFont font = BlankFont(layout);
    Cursor in(bytes, path, 4);
    in.Long("header");  // version
    const uint32_t headerSize = in.Long("header");
    const uint32_t flags = in.Long("header");
    const uint32_t length = in.Long("header");
    const uint32_t charSize = in.Long("header");
    const uint32_t height = in.Long("header");
    const uint32_t width = in.Long("header");
    font.height = CellHeight(path, width, height);
    if (charSize != height) {
        Fail(path + ": damaged font (" + std::to_string(charSize) + " bytes per 8x" +
             std::to_string(height) + " glyph)");
    }
    font.kind = "PSF2 font";
    font.unicodeTable = (flags & 1) != 0;
    const uint64_t glyphEnd = uint64_t(headerSize) + uint64_t(length) * charSize;
    if (headerSize < 32 || glyphEnd > bytes.size() || length > 1u << 20) {
        Fail(path + ": damaged font (" + std::to_string(length) +
             " glyphs announced, the file ends before them)");
    }
    font.fileGlyphs = int(length);
    const uint8_t* glyphData = bytes.data() + headerSize;
    if (!font.unicodeTable) {
        CopyFirstGlyphs(glyphData, font.fileGlyphs, font);
        return font;
    }
    Cursor table(bytes, path, size_t(glyphEnd));
    LayOutThroughTable(glyphData, ReadPsf2Table(table, font.fileGlyphs), font);
    return font;
}

LoadedFont ReadRaw(const std::vector<uint8_t>& bytes, const encodings::CodePage* layout) {
    LoadedFont font = BlankFont(layout);
    font.kind = "raw font";
    font.fileGlyphs = kFontGlyphs;
    font.height = int(bytes.size() / kFontGlyphs);
    CopyFirstGlyphs(bytes.data(), kFontGlyphs, font);
    return font;
}

}  // namespace

LoadedFont LoadFont(const std::string& path, const encodings::CodePage* layout) {
    return DecodeFont(ReadWholeFile(path, kMaxFontBytes, "a font"), path, layout);
}

LoadedFont DecodeFont(std::vector<uint8_t> bytes, const std::string& path,
                      const encodings::CodePage* layout) {
    if (bytes.size() > kMaxFontBytes) {
        Fail(path + ": " + std::to_string(bytes.size()) + " bytes, too large for a font (at most " +
             std::to_string(kMaxFontBytes) + " bytes)");
    }
    const bool gzipped = IsGzip(bytes);
    if (gzipped) bytes = Gunzip(bytes, path, kMaxFontBytes);
    LoadedFont font;
    if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) {
        font = ReadPsf1(bytes, path, layout);
    } else if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xB5 && bytes[2] == 0x4A &&
               bytes[3] == 0x86) {
        font = ReadPsf2(bytes, path, layout);
    } else if (bytes.size() == kFontBytes || bytes.size() == 14 * kFontGlyphs ||
               bytes.size() == 8 * kFontGlyphs) {
        font = ReadRaw(bytes, layout);
    } else {
        Fail(path + ": not a font: neither PSF1 nor PSF2, nor a raw font of 4096, 3584 or 2048 " +
             "bytes (256 glyphs of 8x16, 8x14 or 8x8; it has " + std::to_string(bytes.size()) +
             ")");
    }
    font.gzipped = gzipped;
    if (font.unicodeTable) font.layout = nullptr;  // its table tells, not what it was said to be
    return font;
}

}  // namespace qv7pack
