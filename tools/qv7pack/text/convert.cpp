// Converting the info text. Every character is taken to code page 437: as its own code when
// the code page has it, else as its closest form (a quote for a curly quote, the letter for a
// letter with an accent the code page lacks), else as '?', listed with its line and column.
#include "tools/qv7pack/text/convert.h"

#include <algorithm>
#include <map>
#include <vector>

#include "format/data_format.h"
#include "shared/encodings/cp437.h"
#include "tools/qv7pack/fonts/font_unicode.h"
#include "tools/qv7pack/messages/failure.h"
#include "tools/qv7pack/text/encoding.h"

namespace qv7pack {

namespace {

constexpr int kTabStop = 8;

// Closest forms of characters code page 437 does not have, as code page 437 bytes.
struct Closest {
    uint32_t character;
    const char* cp437;
};
const Closest kClosest[] = {
    {0x2018, "'"},
    {0x2019, "'"},
    {0x201A, "'"},
    {0x201B, "'"},
    {0x2032, "'"},
    {0x2035, "'"},
    {0x02BC, "'"},
    {0x00B4, "'"},
    {0x201C, "\""},
    {0x201D, "\""},
    {0x201E, "\""},
    {0x201F, "\""},
    {0x2033, "\""},
    {0x00A8, "\""},
    {0x2010, "-"},
    {0x2011, "-"},
    {0x2012, "-"},
    {0x2013, "-"},
    {0x2014, "-"},
    {0x2015, "-"},
    {0x2212, "-"},
    {0x00AD, ""},
    {0x00AF, "-"},
    {0x2026, "..."},
    {0x2039, "<"},
    {0x203A, ">"},
    {0x2044, "/"},
    {0x2215, "/"},
    {0x00D7, "x"},
    {0x2122, "TM"},
    {0x00A9, "(C)"},
    {0x00AE, "(R)"},
    {0x20AC, "EUR"},
    {0x00A6, "|"},
    {0x00B8, ","},
    {0x02C6, "^"},
    {0x02DC, "~"},
    {0x00B9, "1"},
    {0x00B3, "3"},
    {0x00BE, "3/4"},
    {0x21D2, "=>"},
    {0x21D0, "<="},
    {0x2605, "*"},
    {0x2606, "*"},
    {0x2002, " "},
    {0x2003, " "},
    {0x2004, " "},
    {0x2005, " "},
    {0x2006, " "},
    {0x2007, " "},
    {0x2008, " "},
    {0x2009, " "},
    {0x200A, " "},
    {0x202F, " "},
    {0x205F, " "},
    {0x3000, " "},
    {0x200B, ""},
    {0x200C, ""},
    {0x200D, ""},
    {0x2060, ""},
    {0xFEFF, ""},
    {0x00DE, "Th"},
    {0x00FE, "th"},
    {0x0132, "IJ"},
    {0x0133, "ij"},
    {0x0152, "OE"},
    {0x0153, "oe"},
    // Heavy, dashed and rounded box drawing as the light lines code page 437 has.
    {0x2501, "\xC4"},
    {0x2503, "\xB3"},
    {0x250F, "\xDA"},
    {0x2513, "\xBF"},
    {0x2517, "\xC0"},
    {0x251B, "\xD9"},
    {0x2523, "\xC3"},
    {0x252B, "\xB4"},
    {0x2533, "\xC2"},
    {0x253B, "\xC1"},
    {0x254B, "\xC5"},
    {0x2504, "\xC4"},
    {0x2505, "\xC4"},
    {0x2508, "\xC4"},
    {0x2509, "\xC4"},
    {0x254C, "\xC4"},
    {0x254D, "\xC4"},
    {0x2506, "\xB3"},
    {0x2507, "\xB3"},
    {0x250A, "\xB3"},
    {0x250B, "\xB3"},
    {0x254E, "\xB3"},
    {0x254F, "\xB3"},
    {0x256D, "\xDA"},
    {0x256E, "\xBF"},
    {0x256F, "\xD9"},
    {0x2570, "\xC0"},
};

// The letters of U+00C0 to U+00FF without their marks, and the marks (` grave, ' acute,
// ^ circumflex, ~ tilde, : diaeresis, o ring, , cedilla); '?' where there is none.
const char kLatin1Base[] =
    "AAAAAA?CEEEEIIII"
    "DNOOOOOxOUUUUY?s"
    "aaaaaa?ceeeeiiii"
    "dnooooo/ouuuuy?y";
const char kLatin1Mark[] =
    "`'^~:o?,`'^:`'^:"
    "?~`'^~:??`'^:'??"
    "`'^~:o?,`'^:`'^:"
    "?~`'^~:??`'^:'?:";
// The letters of U+0100 to U+017F without their marks ('?' for the ligatures of kClosest).
const char kLatinExtendedABase[] =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii??JjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOo"
    "Oo??RrRrRrSsSsSs"
    "SsTtTtTtUuUuUuUu"
    "UuUuWwYyYZzZzZzs";
static_assert(sizeof kLatin1Base == 65 && sizeof kLatin1Mark == 65);
static_assert(sizeof kLatinExtendedABase == 129);

// The mark a combining character adds, in the notation of kLatin1Mark, or 0.
char CombiningMark(uint32_t c) {
    switch (c) {
        case 0x0300:
            return '`';
        case 0x0301:
            return '\'';
        case 0x0302:
            return '^';
        case 0x0303:
            return '~';
        case 0x0308:
            return ':';
        case 0x030A:
            return 'o';
        case 0x0327:
            return ',';
        default:
            return 0;
    }
}

bool IsCombining(uint32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// A letter and a combining mark as one character of U+00C0 to U+00FF, or 0.
uint32_t Compose(uint32_t letter, uint32_t combining) {
    const char mark = CombiningMark(combining);
    if (mark == 0 || letter >= 0x80) return 0;
    for (int i = 0; i < 64; ++i) {
        if (kLatin1Base[i] == char(letter) && kLatin1Mark[i] == mark) return 0xC0 + uint32_t(i);
    }
    return 0;
}

// How one character goes into code page 437.
enum class Kind { kSame, kClosest, kNone };

// Other characters fonts give the glyphs of code page 437 (beta for sharp s, the ohm sign for
// omega), as the code; codes 0Ah and 0Dh, which would end the line, left out.
int Cp437ByAlternative(uint32_t c) {
    for (int code = 1; code < 256; ++code) {
        if (code == 0x0A || code == 0x0D) continue;
        const std::vector<uint32_t> candidates = Cp437Candidates(code);
        for (size_t i = 1; i < candidates.size(); ++i) {
            if (candidates[i] == c && c != ' ') return code;
        }
    }
    return -1;
}

Kind ToCp437(uint32_t c, std::string& out) {
    int code = encodings::Cp437FromUnicode(c);
    if (code == 0x0A || code == 0x0D) code = -1;
    if (code < 0) code = Cp437ByAlternative(c);
    if (code > 0) {
        out += char(code);
        return Kind::kSame;
    }
    for (const Closest& closest : kClosest) {
        if (closest.character == c) {
            out += closest.cp437;
            return Kind::kClosest;
        }
    }
    char base = '?';
    if (c >= 0xC0 && c <= 0xFF) base = kLatin1Base[c - 0xC0];
    if (c >= 0x100 && c <= 0x17F) base = kLatinExtendedABase[c - 0x100];
    if (base != '?') {
        out += base;
        return Kind::kClosest;
    }
    out += '?';
    return Kind::kNone;
}

// One line of the input: its characters (Unicode, or code page 437 bytes as they are) and
// the column of each, from 1.
struct Line {
    std::vector<uint32_t> characters;
    std::vector<int> columns;
};

// Splits at LF, CR LF or a lone CR.
std::vector<Line> SplitLines(const std::vector<uint32_t>& characters) {
    std::vector<Line> lines(1);
    for (size_t i = 0; i < characters.size(); ++i) {
        const uint32_t c = characters[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < characters.size() && characters[i + 1] == '\n') ++i;
            lines.emplace_back();
            continue;
        }
        lines.back().characters.push_back(c);
        lines.back().columns.push_back(int(lines.back().characters.size()));
    }
    if (lines.back().characters.empty()) lines.pop_back();  // the end of the last line
    return lines;
}

// The continuation of a wrapped line keeps at least this much room for its words; an indent
// that leaves less is not kept.
constexpr size_t kMinContinuation = 20;

// The column where the last field of a table row starts: after the last run of two or more
// spaces past the indentation (a tab, or columns lined up by hand; two spaces after the end of
// a sentence are none). 0 when the line is no table row.
size_t LastFieldColumn(const std::string& line, size_t indent) {
    size_t field = 0;
    for (size_t i = indent; i < line.size();) {
        if (line[i] != ' ') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] == ' ') ++end;
        const bool sentence = end - i == 2 && i > 0 &&
                              (line[i - 1] == '.' || line[i - 1] == '!' || line[i - 1] == '?');
        if (end - i >= 2 && !sentence && end < line.size()) field = end;
        i = end;
    }
    return field;
}

// Breaks `line` into pieces of at most kLineChars characters, at the last space that allows
// it, or inside a word that is longer than a line. The pieces after the first start at the
// line's indentation, or at the column of its last field when it is a table row.
std::vector<std::string> Wrap(const std::string& line) {
    const size_t width = size_t(qv7::kLineChars);
    size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    if (indent + kMinContinuation > width) indent = 0;
    size_t hang = indent;
    const size_t field = LastFieldColumn(line, indent);
    if (field > indent && field + kMinContinuation <= width) hang = field;

    std::vector<std::string> pieces;
    std::string rest = line;
    size_t floor = indent;  // no break inside the indentation the piece starts with
    while (rest.size() > width) {
        size_t cut = rest.rfind(' ', width);
        size_t next = cut;
        if (cut == std::string::npos || cut <= floor) {
            cut = next = width;
        } else {
            while (cut > floor && rest[cut - 1] == ' ') --cut;
        }
        while (next < rest.size() && rest[next] == ' ') ++next;
        pieces.push_back(rest.substr(0, cut));
        rest = std::string(hang, ' ') + rest.substr(next);
        floor = hang;
    }
    pieces.push_back(rest);
    return pieces;
}

// The codes a character of the text's own may be laid into when the text leaves them free, in
// groups taken in turn: the symbols of the control codes (0), then the upper half's letters
// (1), then its box drawing and symbols (2), which readers take for letters of other code pages
// only between letters. Never (-1) 00h (it ends a line), 09h (a tab to any reader), 0Ah and 0Dh
// (line ends), nor printable ASCII, which the program itself draws ("Loading...").
constexpr int FreeCodeGroup(int code) {
    if (code == 0 || code == 0x09 || code == 0x0A || code == 0x0D) return -1;
    if (code < 0x20 || code == 0x7F) return 0;
    if (code < 0x7F) return -1;
    return code < 0xB0 ? 1 : 2;
}

// The palette block records every letter laid, however many codes the text leaves free.
constexpr uint32_t CodesForLetters() {
    uint32_t n = 0;
    for (int code = 0; code < 256; ++code) n += FreeCodeGroup(code) >= 0;
    return n;
}
static_assert(CodesForLetters() <= qv7::kMaxLaidLetters);

// The codes of the groups in turn; within each, first those whose glyphs the font lacks.
std::vector<int> FreeCodeOrder(const std::vector<int>& blank) {
    std::vector<bool> isBlank(256, false);
    for (int code : blank) isBlank[size_t(code)] = true;
    std::vector<int> order;
    for (int g = 0; g < 3; ++g) {
        for (const bool blankFirst : {true, false}) {
            for (int code = 0; code < 256; ++code) {
                if (FreeCodeGroup(code) == g && isBlank[size_t(code)] == blankFirst)
                    order.push_back(code);
            }
        }
    }
    return order;
}

// The input's lines converted: code page 437 bytes, tabs expanded, spaces at the ends dropped;
// with what was done to them in `made`.
std::vector<std::string> ConvertLines(const std::vector<uint8_t>& bytes, const std::string& path,
                                      const std::string& from, const OwnLetters* font,
                                      InfoText& made) {
    const TextEncoding encoding = ChooseEncoding(bytes, path, from);
    made.from = encoding.title;
    // Code page 437 bytes are taken as they are; every other encoding gives Unicode.
    const bool unicode = encoding.page != &encodings::kCp437;
    const std::vector<Line> lines = SplitLines(DecodeText(bytes, encoding, path));
    made.lines = lines.size();

    // Two passes when the font may give characters of their own: the first finds the codes the
    // text uses and the characters that need codes, the second writes them.
    std::vector<bool> used(256, false);
    std::map<uint32_t, int> own;  // a character of the font's own: its code, -1 until laid
    std::vector<std::pair<uint32_t, std::string>> ownOrder;   // as they come, and where first
    std::map<uint32_t, std::pair<std::string, int>> closest;  // character: its form, how often
    std::vector<std::string> out;
    for (int pass = font ? 0 : 1; pass < 2; ++pass) {
        out.clear();
        made.none = made.zeros = Listing(InfoText::kListed);
        closest.clear();
        for (size_t n = 0; n < lines.size(); ++n) {
            const Line& line = lines[n];
            const std::string where = std::to_string(n + 1);
            std::string text;
            for (size_t i = 0; i < line.characters.size(); ++i) {
                uint32_t c = line.characters[i];
                const std::string at =
                    "line " + where + ", column " + std::to_string(line.columns[i]);
                if (c == '\t') {
                    text.append(kTabStop - text.size() % kTabStop, ' ');
                    continue;
                }
                if (c == 0) {
                    made.zeros.Add(at);  // a zero byte would hide the rest of the line
                    continue;
                }
                if (!unicode) {
                    text += char(c);
                    continue;
                }
                if (i + 1 < line.characters.size() && IsCombining(line.characters[i + 1])) {
                    const uint32_t composed = Compose(c, line.characters[i + 1]);
                    if (composed != 0) c = composed, ++i;
                }
                if (IsCombining(c) && !(font && font->characters.count(c))) {
                    closest.emplace(c, std::make_pair(std::string(), 0)).first->second.second++;
                    continue;
                }
                if (c < 0x20 || c == 0x7F) {
                    made.none.Add(CodePoint(c) + " (" + at + ", a control character)");
                    text += '?';
                    continue;
                }
                std::string form;
                const Kind kind = ToCp437(c, form);
                if (kind != Kind::kSame && font && font->characters.count(c)) {
                    const auto [entry, isNew] = own.emplace(c, -1);
                    if (isNew) ownOrder.emplace_back(c, at);
                    text += char(std::max(entry->second, 0));
                    continue;
                }
                text += form;
                if (kind == Kind::kClosest) {
                    auto& [shown, count] = closest[c];
                    shown = form;
                    ++count;
                } else if (kind == Kind::kNone) {
                    made.none.Add(CodePoint(c) + " (" + at + ")");
                }
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out.push_back(text);
        }
        if (pass == 1) break;
        // Lay the font's own characters into the codes the text leaves free.
        for (const std::string& line : out) {
            for (char b : line) used[uint8_t(b)] = true;
        }
        used[0] = false;  // the place holders of the characters still to lay
        std::vector<int> free;
        for (int code : FreeCodeOrder(font->blank)) {
            if (!used[size_t(code)]) free.push_back(code);
        }
        for (size_t k = 0; k < ownOrder.size(); ++k) {
            const auto& [c, at] = ownOrder[k];
            if (k >= free.size()) {
                std::string character;
                encodings::AppendUtf8(character, c);
                Fail(path + ": more different characters than the font's 256 glyphs hold: " +
                     CodePoint(c) + " " + character + " (" + at + ") is the first that does " +
                     "not fit, with " + std::to_string(ownOrder.size() - k) + " of the font's " +
                     "own characters left and no code free for them");
            }
            own[c] = free[k];
            made.placed.emplace_back(free[k], c);
        }
    }
    for (const auto& [c, form] : closest) {
        std::string shown, character;
        for (char b : form.first) {
            encodings::AppendUtf8(shown, encodings::kCp437ToUnicode[uint8_t(b)]);
        }
        encodings::AppendUtf8(character, c);
        made.closest.Add(CodePoint(c) + " " + character + " as " +
                         (shown.empty() ? "nothing" : "'" + shown + "'") +
                         (form.second > 1 ? " (" + std::to_string(form.second) + " times)" : ""));
    }
    return out;
}

}  // namespace

InfoText MakeInfoText(const std::vector<uint8_t>& bytes, const std::string& path,
                      const std::string& from, bool noWrap, const OwnLetters* font) {
    InfoText made;
    Listing tooLong(InfoText::kListed);
    std::vector<std::string> out;
    const std::vector<std::string> lines = ConvertLines(bytes, path, from, font, made);
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& text = lines[n];
        if (text.size() > size_t(qv7::kLineChars)) {
            const std::string item =
                std::to_string(n + 1) + " (" + std::to_string(text.size()) + " characters)";
            (noWrap ? tooLong : made.wrapped).Add(item);
        }
        for (const std::string& piece : Wrap(text)) out.push_back(piece);
    }
    if (tooLong.count() > 0) {
        Fail(path + ": longer than the " + std::to_string(qv7::kLineChars) +
             " characters a line the viewer shows: " + Lines(tooLong) +
             "; shorten them, or leave out --no-wrap to wrap them at a word");
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    made.textLines = out.size();
    if (made.textLines == 0) Fail(path + ": no text in it");
    out.insert(out.end(), 2, "");  // the viewer shows the last line only with two after it

    for (const std::string& line : out) {
        made.file.insert(made.file.end(), line.begin(), line.end());
        made.file.insert(made.file.end(), {'\r', '\n'});
    }
    return made;
}

InfoText MakeFarewell(const std::vector<uint8_t>& bytes, const std::string& path,
                      const std::string& from) {
    InfoText made;
    std::vector<std::string> lines = ConvertLines(bytes, path, from, nullptr, made);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.empty()) Fail(path + ": no text in it");
    if (lines.size() > size_t(qv7::kFarewellLines)) {
        Fail(path + ": " + std::to_string(lines.size()) + " lines; the farewell has at most " +
             std::to_string(qv7::kFarewellLines) + ", printed in place of the two credit lines");
    }
    Listing tooLong(InfoText::kListed);
    for (size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].size() > size_t(qv7::kFarewellLineChars)) {
            tooLong.Add(std::to_string(n + 1) + " (" + std::to_string(lines[n].size()) +
                        " characters)");
        }
        // The program prints no control code: their symbols' codes would make it no farewell.
        for (char& b : lines[n]) {
            if (uint8_t(b) < 0x20) {
                made.none.Add("code " + Hex(uint8_t(b)) + " (line " + std::to_string(n + 1) +
                              ", a control code)");
                b = '?';
            }
        }
    }
    if (tooLong.count() > 0) {
        Fail(path + ": longer than the " + std::to_string(qv7::kFarewellLineChars) +
             " characters a farewell line has: " + Lines(tooLong));
    }
    made.textLines = lines.size();
    for (const std::string& line : lines) {
        made.file.insert(made.file.end(), line.begin(), line.end());
        made.file.insert(made.file.end(), {'\r', '\n'});
    }
    return made;
}

}  // namespace qv7pack
