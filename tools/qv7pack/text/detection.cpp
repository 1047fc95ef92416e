// Telling a text's code page. Every candidate decodes the bytes, and each oddity of the text it
// gives is counted: a C1 control code, a symbol between two letters or beside a letter past
// ASCII, a small letter before a
// capital in one word, letters of two scripts in one word, a Latin word of letters past ASCII
// alone, a letter past ASCII outside the alphabet of the language most of them belong to, a
// character the font cannot show. Editors' texts read with none; a wrong code page turns
// letters into such things. A candidate is taken only when the text it gives is the one text
// with no oddity; otherwise the text is refused, naming those with the fewest.
#include "tools/qv7pack/text/detection.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>

#include "shared/encodings/cp437.h"

namespace qv7pack {

namespace {

// The candidates, in the order taken where several give the same text.
const char* const kCandidates[] = {
    "windows-1252", "windows-1250", "windows-1251", "iso-8859-15", "iso-8859-2",
    "windows-1257", "koi8-r",       "cp866",        "cp437",       "cp850",
    "cp852",        "windows-1253", "iso-8859-7",
};

// The small letters past ASCII of each language's alphabet, in UTF-8.
const char* const kAlphabets[] = {
    "áčďéěíňóřšťúůýž",                       // Czech
    "áäčďéíĺľňóôŕšťúýž",                     // Slovak
    "ąćęłńóśźż",                             // Polish
    "áéíóöőúüű",                             // Hungarian
    "čćđšž",                                 // Croatian, Slovenian, Bosnian
    "ăâîșşțţ",                               // Romanian
    "çëé",                                   // Albanian
    "äöüß",                                  // German
    "àâæçéèêëîïôœùûüÿ",                      // French
    "áéíñóúü",                               // Spanish
    "áâãàçéêíóôõú",                          // Portuguese
    "àèéìíîòóùú",                            // Italian
    "àçèéíïòóúü",                            // Catalan
    "éëïóöüáè",                              // Dutch
    "æøåéóôè",                               // Danish, Norwegian
    "åäöéšž",                                // Swedish, Finnish
    "áðéíóúýþæö",                            // Icelandic
    "äöõüšž",                                // Estonian
    "āčēģīķļņšūž",                           // Latvian
    "ąčęėįšųūž",                             // Lithuanian
    "çğıöşüâîû",                             // Turkish
    "абвгдежзийклмнопрстуфхцчшщъыьэюяё",     // Russian
    "абвгґдеєжзиіїйклмнопрстуфхцчшщьюя",     // Ukrainian
    "абвгдеёжзійклмнопрстуўфхцчшыьэюя",      // Belarusian
    "абвгдежзийклмнопрстуфхцчшщъьюя",        // Bulgarian
    "абвгдђежзијклљмнњопрстћуфхцчџш",        // Serbian
    "абвгдѓежзѕијклљмнњопрстќуфхцчџш",       // Macedonian
    "αβγδεζηθικλμνξοπρστυφχψωςάέήίόύώϊϋΐΰ",  // Greek
};

enum class Script : uint8_t { kNone, kLatin, kCyrillic, kGreek };

// A character as the count sees it.
struct Kind {
    enum Class : uint8_t { kOther, kLetter, kNeutral, kSymbol, kControl, kUndefined };
    Class what = kOther;
    Script script = Script::kNone;
    bool upper = false;
    bool ascii = false;
    uint32_t lower = 0;  // a letter's small form
};

Kind LetterKind(uint32_t c, Script script, bool upper, uint32_t lower) {
    Kind k;
    k.what = Kind::kLetter;
    k.script = script;
    k.upper = upper;
    k.ascii = c < 0x80;
    k.lower = lower;
    return k;
}

// The letters of the Latin, Greek and Cyrillic blocks with their small forms; the punctuation
// that stands between letters in real texts (no-break space, soft hyphen, apostrophes, middle
// dot, dashes) as neutral; C1 controls; every other character past ASCII as a symbol.
Kind KindOf(uint32_t c) {
    Kind k;
    if (c == encodings::kNoCharacter) {
        k.what = Kind::kUndefined;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        return LetterKind(c, Script::kLatin, c <= 'Z', c | 0x20);
    } else if (c < 0x80) {
        k.what = Kind::kOther;
    } else if (c < 0xA0) {
        k.what = Kind::kControl;
    } else if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) {
        const bool upper = c < 0xDF;
        return LetterKind(c, Script::kLatin, upper, upper ? c + 0x20 : c);
    } else if (c >= 0x100 && c <= 0x17F) {
        // Pairs of a capital and its small letter, the capital even, except from U+0139 to
        // U+0148 and from U+0179 on, where it is odd; ĸ, ŉ and ſ have no capital.
        if (c == 0x138 || c == 0x149 || c == 0x17F) return LetterKind(c, Script::kLatin, false, c);
        if (c == 0x130) return LetterKind(c, Script::kLatin, true, 'i');
        if (c == 0x178) return LetterKind(c, Script::kLatin, true, 0xFF);
        const bool oddCapital = (c >= 0x139 && c <= 0x148) || c >= 0x179;
        const bool upper = (c % 2 == 1) == oddCapital;
        return LetterKind(c, Script::kLatin, upper, upper ? c + 1 : c);
    } else if (c >= 0x180 && c <= 0x24F) {
        const bool upper = c >= 0x218 && c <= 0x21B && c % 2 == 0;  // Ș, Ț
        return LetterKind(c, Script::kLatin, upper, upper ? c + 1 : c);
    } else if (c >= 0x386 && c <= 0x3CE && c != 0x387 && c != 0x3A2) {
        uint32_t lower = c;
        if (c == 0x386) lower = 0x3AC;
        if (c >= 0x388 && c <= 0x38A) lower = c + 0x25;
        if (c == 0x38C) lower = 0x3CC;
        if (c == 0x38E || c == 0x38F) lower = c + 0x3F;
        if (c >= 0x391 && c <= 0x3AB) lower = c + 0x20;
        return LetterKind(c, Script::kGreek, lower != c, lower);
    } else if (c >= 0x400 && c <= 0x4FF) {
        uint32_t lower = c;
        if (c < 0x410) lower = c + 0x50;
        if (c >= 0x410 && c < 0x430) lower = c + 0x20;
        if (c >= 0x460 && c % 2 == 0) lower = c + 1;
        return LetterKind(c, Script::kCyrillic, lower != c, lower);
    } else if (c == 0xA0 || c == 0xAD || c == 0xB4 || c == 0xB7 || c == 0x2BC || c == 0x2018 ||
               c == 0x2019 || (c >= 0x2010 && c <= 0x2015)) {
        k.what = Kind::kNeutral;
    } else {
        k.what = Kind::kSymbol;
    }
    return k;
}

const std::vector<std::set<uint32_t>>& Alphabets() {
    static const std::vector<std::set<uint32_t>> alphabets = [] {
        std::vector<std::set<uint32_t>> sets;
        for (const char* letters : kAlphabets) {
            std::set<uint32_t> set;
            const std::string text(letters);
            uint32_t c = 0;
            for (size_t at = 0; at < text.size() && encodings::NextUtf8(text, at, c);)
                set.insert(c);
            sets.push_back(set);
        }
        return sets;
    }();
    return alphabets;
}

// The oddities of the text a code page gives, and its letters past ASCII.
struct Reading {
    const encodings::CodePage* page = nullptr;
    bool defined = true;  // every byte is a character
    size_t oddities = 0;  // in how it reads
    size_t lacking = 0;   // characters the font cannot show
    size_t letters = 0;
};

Reading Read(const std::vector<uint8_t>& bytes, const encodings::CodePage& page,
             const std::function<bool(uint32_t)>& shows) {
    // Bytes below 80h are ASCII in every candidate (code page 437's symbols for the control
    // codes are no part of what an editor saves).
    std::array<Kind, 256> kinds;
    std::array<bool, 256> lacking{};
    for (int b = 0; b < 256; ++b) {
        const uint32_t c = b < 0x80 ? uint32_t(b) : page.toUnicode[b];
        kinds[size_t(b)] = KindOf(c);
        lacking[size_t(b)] = b >= 0x80 && c != encodings::kNoCharacter && !shows(c);
    }
    Reading r;
    r.page = &page;
    std::map<uint32_t, size_t> counts;  // letters past ASCII, small, and how often
    // The word being read: its scripts, whether it has an ASCII letter, its letters past ASCII.
    bool inWord = false, asciiLetter = false, latin = false, mixed = false;
    Script script = Script::kNone;
    size_t high = 0;
    const auto endWord = [&] {
        if (inWord && (mixed || (latin && !asciiLetter && high >= 2))) ++r.oddities;
        inWord = asciiLetter = latin = mixed = false;
        script = Script::kNone;
        high = 0;
    };
    const Kind* before = nullptr;
    bool glued = false;  // the symbols since the last letter follow it without a break
    for (size_t i = 0; i < bytes.size(); ++i) {
        const Kind& k = kinds[bytes[i]];
        if (k.what == Kind::kUndefined) {
            r.defined = false;
            return r;
        }
        if (lacking[bytes[i]]) ++r.lacking;
        if (k.what == Kind::kLetter) {
            if (inWord) {
                if (k.script != script) mixed = true;
                if (before->what == Kind::kLetter && !before->upper && k.upper &&
                    !(before->ascii && k.ascii))
                    ++r.oddities;
            }
            inWord = true;
            script = k.script;
            latin |= k.script == Script::kLatin;
            if (k.ascii) {
                asciiLetter = true;
            } else {
                ++high;
                ++counts[k.lower];
            }
        } else {
            endWord();
            if (k.what == Kind::kControl) ++r.oddities;
            if (k.what == Kind::kSymbol) {
                const Kind* after = i + 1 < bytes.size() ? &kinds[bytes[i + 1]] : nullptr;
                const bool letterBefore = before && before->what == Kind::kLetter;
                const bool letterAfter = after && after->what == Kind::kLetter;
                if ((letterBefore && !before->ascii) || (letterAfter && !after->ascii))
                    ++r.oddities;
                // Symbols between letters, one or a run of them.
                glued = letterBefore || (glued && before->what == Kind::kSymbol);
                if (glued && letterAfter) ++r.oddities;
            }
        }
        before = &k;
    }
    endWord();
    size_t covered = 0;
    for (const std::set<uint32_t>& alphabet : Alphabets()) {
        size_t n = 0;
        for (const auto& [c, count] : counts) n += alphabet.count(c) ? count : 0;
        covered = std::max(covered, n);
    }
    for (const auto& entry : counts) r.letters += entry.second;
    r.oddities += r.letters - covered;
    return r;
}

// Whether `a` and `b` give the same characters for every byte value of the text.
bool SameText(const encodings::CodePage& a, const encodings::CodePage& b,
              const std::array<bool, 256>& present) {
    for (int v = 0x80; v < 256; ++v) {
        if (present[size_t(v)] && a.toUnicode[v] != b.toUnicode[v]) return false;
    }
    return true;
}

}  // namespace

Detection DetectCodePage(const std::vector<uint8_t>& bytes,
                         const std::function<bool(uint32_t)>& shows) {
    std::array<bool, 256> present{};
    for (uint8_t b : bytes) present[b] = true;
    std::vector<Reading> readings;
    for (const char* name : kCandidates) {
        const encodings::CodePage* page = encodings::FindCodePage(name);
        if (page == nullptr) continue;
        const Reading r = Read(bytes, *page, shows);
        if (r.defined) readings.push_back(r);
    }
    // Fewest oddities for each letter first, then fewest characters the font lacks; the
    // candidates' order among equals.
    std::stable_sort(readings.begin(), readings.end(), [](const Reading& a, const Reading& b) {
        const size_t oddA = a.oddities * (b.letters + 1), oddB = b.oddities * (a.letters + 1);
        if (oddA != oddB) return oddA < oddB;
        return a.lacking * (b.letters + 1) < b.lacking * (a.letters + 1);
    });
    // One reading of each text, with the others that give it.
    std::vector<Reading> texts;
    std::vector<std::vector<const encodings::CodePage*>> alike;
    for (const Reading& r : readings) {
        size_t t = 0;
        while (t < texts.size() && !SameText(*texts[t].page, *r.page, present)) ++t;
        if (t == texts.size()) {
            texts.push_back(r);
            alike.emplace_back();
        } else {
            alike[t].push_back(r.page);
        }
    }
    Detection d;
    const bool oneReads = !texts.empty() && texts[0].oddities == 0 && texts[0].lacking == 0 &&
                          (texts.size() == 1 || texts[1].oddities > 0);
    if (oneReads) {
        d.page = texts[0].page;
        d.same = alike[0];
        d.letters = texts[0].letters;
        return d;
    }
    for (size_t t = 0; t < texts.size() && t < 3; ++t) d.likeliest.push_back(texts[t].page);
    return d;
}

}  // namespace qv7pack
