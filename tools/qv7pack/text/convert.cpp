// Converting the info text. Every character is taken to code page 437: as its own code when
// the code page has it, else as its closest form (a quote for a curly quote, the letter for a
// letter with an accent the code page lacks), else as '?', listed with its line and column.
#include "tools/qv7pack/text/convert.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "format/data_format.h"
#include "shared/encodings/cp437.h"
#include "tools/fonts/font_unicode.h"
#include "tools/messages/failure.h"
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

// Calls `line`(begin, end) for each line of `characters`, split at LF, CR LF or a lone CR; the
// end of the last line makes no empty line after it.
template <typename Line>
void ForEachLine(const std::vector<uint32_t>& characters, Line line) {
    size_t begin = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        const uint32_t c = characters[i];
        if (c != '\r' && c != '\n') continue;
        line(begin, i);
        if (c == '\r' && i + 1 < characters.size() && characters[i + 1] == '\n') ++i;
        begin = i + 1;
    }
    if (begin < characters.size()) line(begin, characters.size());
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
// it, or inside a word that is longer than a line, and hands each to `piece`. The pieces after
// the first start at the line's indentation, or at the column of its last field when it is a
// table row. Each piece looks back at most a line's width: the time goes with the line's length.
template <typename Piece>
void Wrap(const std::string& line, Piece piece) {
    const size_t width = size_t(qv7::kLineChars);
    size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    if (indent + kMinContinuation > width) indent = 0;
    size_t hang = indent;
    const size_t field = LastFieldColumn(line, indent);
    if (field > indent && field + kMinContinuation <= width) hang = field;

    // The rest to break is `lead` spaces and then the line from `start` on.
    size_t lead = 0, start = 0;
    size_t floor = indent;  // no break inside the indentation the piece starts with
    const auto at = [&](size_t i) { return i < lead ? ' ' : line[start + i - lead]; };
    std::string text;
    while (lead + line.size() - start > width) {
        size_t cut = width;
        while (cut > lead && at(cut) != ' ') --cut;  // the last space at or before the width
        const bool space = cut >= lead ? at(cut) == ' ' : false;
        size_t next = cut;
        if (!space || cut <= floor) {
            cut = next = width;
        } else {
            while (cut > floor && at(cut - 1) == ' ') --cut;
        }
        while (next < lead + line.size() - start && at(next) == ' ') ++next;
        text.assign(std::min(lead, cut), ' ');
        if (cut > lead) text.append(line, start, cut - lead);
        piece(text);
        start += next - lead;
        lead = hang;
        floor = hang;
    }
    text.assign(lead, ' ');
    text.append(line, start, std::string::npos);
    piece(text);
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

// How each character goes into code page 437, worked out once a character.
const std::pair<Kind, std::string>& FormOf(uint32_t c) {
    static std::unordered_map<uint32_t, std::pair<Kind, std::string>> forms;
    auto found = forms.find(c);
    if (found == forms.end()) {
        std::string form;
        const Kind kind = ToCp437(c, form);
        found = forms.emplace(c, std::make_pair(kind, form)).first;
    }
    return found->second;
}

// The characters a text can show for telling its code page: the font's own, and those code
// page 437 has or gives a closest form for.
ShowsCharacter ShownBy(const OwnLetters* font) {
    return [font](uint32_t c) { return (font && font->characters.count(c)) || HasCp437Form(c); };
}

// The input's lines converted (code page 437 bytes, tabs expanded, spaces at the ends dropped),
// each handed to `emit`(its number from 0, its text); with what was done to them in `made`.
template <typename Emit>
void ConvertLines(const std::vector<uint8_t>& bytes, const std::string& path,
                  const std::string& from, const OwnLetters* font, InfoText& made, Emit emit) {
    const TextEncoding encoding = ChooseEncoding(bytes, path, from, ShownBy(font));
    made.from = encoding.title;
    // How a code page was told from the bytes is worth saying; UTF-8 and a name tell it all.
    if (encoding.kind == TextEncoding::Kind::kCodePage && from.empty() && encoding.title != "ASCII")
        made.why = encoding.why;
    // Code page 437 bytes are taken as they are; every other encoding gives Unicode.
    const bool unicode = encoding.page != &encodings::kCp437;
    const std::vector<uint32_t> characters = DecodeText(bytes, encoding, path);

    // Two passes when the font may give characters of their own: the first finds the codes the
    // text uses and the characters that need codes, the second writes them.
    std::map<uint32_t, int> own;  // a character of the font's own: its code, -1 until laid
    if (font) {
        for (const auto& [code, c] : font->laid) own.emplace(c, code);  // the first code laid
    }
    std::vector<std::pair<uint32_t, std::string>> ownOrder;   // to lay, as they come, and where
    std::map<uint32_t, std::pair<std::string, int>> closest;  // character: its form, how often
    std::string text;
    for (int pass = font ? 0 : 1; pass < 2; ++pass) {
        made.none = made.zeros = Listing(InfoText::kListed);
        made.used.fill(false);
        closest.clear();
        size_t n = 0;
        ForEachLine(characters, [&](size_t begin, size_t end) {
            const auto at = [&](size_t i) {
                return "line " + std::to_string(n + 1) + ", column " +
                       std::to_string(i - begin + 1);
            };
            text.clear();
            for (size_t i = begin; i < end; ++i) {
                uint32_t c = characters[i];
                if (c == '\t') {
                    text.append(kTabStop - text.size() % kTabStop, ' ');
                    continue;
                }
                if (c == 0) {
                    made.zeros.Add(at(i));  // a zero byte would hide the rest of the line
                    continue;
                }
                const bool marked = i + 1 < end && IsCombining(characters[i + 1]);
                if (!unicode || (c >= 0x20 && c < 0x7F && !marked)) {
                    text += char(c);
                    continue;
                }
                if (marked) {
                    const uint32_t composed = Compose(c, characters[i + 1]);
                    if (composed != 0) c = composed, ++i;
                }
                if (IsCombining(c) && !(font && font->characters.count(c))) {
                    closest.emplace(c, std::make_pair(std::string(), 0)).first->second.second++;
                    continue;
                }
                if (c < 0x20 || c == 0x7F) {
                    made.none.Add(CodePoint(c) + " (" + at(i) + ", a control character)");
                    text += '?';
                    continue;
                }
                const auto& [kind, form] = FormOf(c);
                if (kind != Kind::kSame && font && font->characters.count(c)) {
                    const auto [entry, isNew] = own.emplace(c, -1);
                    if (isNew) ownOrder.emplace_back(c, at(i));
                    text += char(std::max(entry->second, 0));
                    continue;
                }
                text += form;
                if (kind == Kind::kClosest) {
                    auto& [shown, count] = closest[c];
                    shown = form;
                    ++count;
                } else if (kind == Kind::kNone) {
                    made.none.Add(CodePoint(c) + " (" + at(i) + ")");
                }
            }
            while (!text.empty() && text.back() == ' ') text.pop_back();
            for (char b : text) made.used[uint8_t(b)] = true;
            if (pass == 1) emit(n, text);
            ++n;
        });
        made.lines = n;
        if (pass == 1) break;
        // Lay the font's own characters into the codes the text (and the other texts of the
        // font) leave free.
        made.used[0] = false;  // the place holders of the characters still to lay
        std::vector<bool> laidAt(256, false);
        for (const auto& [code, c] : font->laid) laidAt[size_t(code)] = true;
        std::vector<int> free;
        for (int code : FreeCodeOrder(font->blank)) {
            const bool printed = !font->farewell || code >= 0x80;
            if (printed && !made.used[size_t(code)] && !font->taken[size_t(code)] &&
                !laidAt[size_t(code)])
                free.push_back(code);
        }
        for (size_t k = 0; k < ownOrder.size(); ++k) {
            const auto& [c, where] = ownOrder[k];
            if (k >= free.size()) {
                std::string character;
                encodings::AppendUtf8(character, c);
                Fail(path + ": more different characters than the font's 256 glyphs hold: " +
                     CodePoint(c) + " " + character + " (" + where + ") is the first that does " +
                     "not fit, with " + std::to_string(ownOrder.size() - k) + " of the font's " +
                     "own characters left and no code free for them");
            }
            own[c] = free[k];
        }
    }
    if (font) {
        for (const auto& [c, code] : own) {
            if (code >= 0 && made.used[size_t(code)]) made.placed.emplace_back(code, c);
        }
        std::sort(made.placed.begin(), made.placed.end());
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
}

void AppendLine(std::vector<uint8_t>& file, const std::string& line) {
    file.insert(file.end(), line.begin(), line.end());
    file.insert(file.end(), {'\r', '\n'});
}

}  // namespace

bool HasCp437Form(uint32_t c) {
    return FormOf(c).first != Kind::kNone;
}

InfoText MakeInfoText(const std::vector<uint8_t>& bytes, const std::string& path,
                      const std::string& from, bool noWrap, const OwnLetters* font) {
    InfoText made;
    Listing tooLong(InfoText::kListed);
    size_t empties = 0;  // empty lines not yet written: those at the end are left out
    ConvertLines(bytes, path, from, font, made, [&](size_t n, const std::string& text) {
        if (text.size() > size_t(qv7::kLineChars)) {
            const std::string item =
                std::to_string(n + 1) + " (" + std::to_string(text.size()) + " characters)";
            (noWrap ? tooLong : made.wrapped).Add(item);
        }
        Wrap(text, [&](const std::string& piece) {
            if (piece.empty()) {
                ++empties;
                return;
            }
            made.textLines += empties + 1;
            for (; empties > 0; --empties) AppendLine(made.file, "");
            AppendLine(made.file, piece);
        });
    });
    if (tooLong.count() > 0) {
        Fail(path + ": longer than the " + std::to_string(qv7::kLineChars) +
             " characters a line the viewer shows: " + Lines(tooLong) +
             "; shorten them, or leave out --no-wrap to wrap them at a word");
    }
    if (made.textLines == 0) Fail(path + ": no text in it");
    // The viewer shows the last line only with two empty ones after it.
    for (int k = 0; k < 2; ++k) AppendLine(made.file, "");
    return made;
}

InfoText MakeFarewell(const std::vector<uint8_t>& bytes, const std::string& path,
                      const std::string& from, const OwnLetters* letters) {
    InfoText made;
    // The lines up to the last with text; only as many as a farewell may have are kept.
    std::vector<std::string> lines;
    size_t count = 0;
    ConvertLines(bytes, path, from, letters, made, [&](size_t n, const std::string& text) {
        if (text.empty()) return;
        count = n + 1;
        if (n <= size_t(qv7::kFarewellLines)) lines.resize(n + 1), lines[n] = text;
    });
    lines.resize(std::min(count, lines.size()));
    if (count == 0) Fail(path + ": no text in it");
    if (count > size_t(qv7::kFarewellLines)) {
        Fail(path + ": " + std::to_string(count) + " lines; the farewell has at most " +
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
    for (const std::string& line : lines) AppendLine(made.file, line);
    return made;
}

}  // namespace qv7pack
