// The single page's HTML: the folder page's with its scripts written inline, its organiser's
// preview taken out, its parts each gzipped, base64 in a block that its script "sources.js"
// unpacks, the party's text for browsers without JavaScript, its language and title.
#include "tools/qv7pack/commands/page_html.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <regex>

#include "shared/encodings/cp437.h"
#include "tools/messages/failure.h"
#include "tools/messages/printable.h"

namespace qv7pack {

namespace {

// Compresses in a single deflate call: the output buffer has deflateBound's worst-case size, so
// Z_FINISH can complete without a loop. Adding 16 to MAX_WBITS makes zlib write a gzip header and
// trailer instead of its own, the format that the browser's unpacking of these parts expects.
std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes) {
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        Fail("page: zlib could not start");
    }
    std::vector<uint8_t> out(deflateBound(&z, uLong(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = uInt(bytes.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int status = deflate(&z, Z_FINISH);
    // The buffer shrinks from the worst case to the bytes written, and deflateEnd frees zlib's
    // state before the status is judged, so that the Fail below leaks nothing.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) Fail("page: zlib could not compress the page's parts");
    return out;
}

// Packs each three bytes into 24 bits and writes them as four digits of 6 bits. A last group of n
// bytes gives n + 1 digits and is filled up with '='. The single byte 0x4D makes v 0x4D0000, whose
// first two digits are 19 and 16, so the result is "TQ==".
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (n > 1) v |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) v |= bytes[i + 2];
        for (size_t k = 0; k < 4; ++k) {
            out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return out;
}

// Only the text is lowered, so `word` has to be given in lower case. A text that ends before the
// word does is no match. The cast to uint8_t matters because std::tolower is undefined for
// negative values, which bytes of UTF-8 can be as plain char.
bool StartsWithNoCase(const std::string& text, size_t at, const char* word) {
    for (size_t i = 0; word[i]; ++i) {
        if (at + i >= text.size() || std::tolower(uint8_t(text[at + i])) != word[i]) return false;
    }
    return true;
}

// Where `what` (an element's start or end) is in `html`, refused when it is not there.
size_t Find(const std::string& html, const std::string& what, const std::string& web,
            size_t from = 0) {
    const size_t at = html.find(what, from);
    if (at == std::string::npos) Fail("page: " + web + "/index.html has no " + what);
    return at;
}

// The 6 is the length of "<body ", so the new attribute lands ahead of those already there. The
// blank is part of the search: a <body> without attributes is refused by Find. Escaping the value
// keeps a quote in it from ending the attribute.
void InsertAttribute(std::string& html, const std::string& web, const std::string& name,
                     const std::string& value) {
    html.insert(Find(html, "<body ", web) + 6, name + "=\"" + EscapeHtml(value) + "\" ");
}

}  // namespace

std::string EscapeHtml(const std::string& text) {
    // Control characters as the tool's messages show them (Printable), line by line, the tabs
    // and line ends kept; then the markup characters as references.
    std::string shown;
    // The bound is inclusive so that an empty last line is handled like the others. For "a\n" the
    // passes start at 0 and 2, the second takes an empty piece, and `from` becomes 3, which ends
    // the loop.
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find_first_of("\t\n", from), text.size());
        shown += Printable(text.substr(from, end - from));
        if (end < text.size()) shown += text[end];
        from = end + 1;
    }
    std::string out;
    out.reserve(shown.size());
    // One pass over the finished text, so the '&' of a reference just written is not escaped
    // again, and markup characters in what Printable returned are escaped too.
    for (const char c : shown) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string InlineScript(const std::string& script) {
    std::string out;
    out.reserve(script.size());
    for (size_t i = 0; i < script.size(); ++i) {
        out += script[i];
        // The '<' is already in `out`, so the backslash falls right behind it: "</script" becomes
        // "<\/script". The rest of the word is copied by the following passes in the case it had.
        if (script[i] == '<' &&
            (StartsWithNoCase(script, i, "</script") || StartsWithNoCase(script, i, "<!--"))) {
            out += '\\';
        }
    }
    return out;
}

// The whole string must match, so "pt-BR" passes while "e", "en-" and an empty tag do not. The
// length is tested first, which keeps long input away from the regular expression.
bool IsLanguageTag(const std::string& tag) {
    static const std::regex kTag("[A-Za-z]{2,3}(-[A-Za-z0-9]{1,8})*");
    return tag.size() <= 35 && std::regex_match(tag, kTag);
}

// Adds up the weights of the letters found and returns the language with the highest sum. For
// "łódź" the ł and ź give "pl" 6 and the ó gives "es" 1, so the answer is "pl".
std::string GuessLanguage(const std::string& text) {
    // Letters and the language they point to, in both cases: a language's own letters count
    // three, those it shares with its neighbours one.
    struct Clue {
        const char* letters;
        const char* language;
        int weight;
    };
    static const Clue kClues[] = {
        {"ąćęłńśźżĄĆĘŁŃŚŹŻ", "pl", 3},
        {"ěřůĚŘŮ", "cs", 3},
        {"ľĺŕôĽĹŔÔ", "sk", 3},
        {"őűŐŰ", "hu", 3},
        {"ßẞ", "de", 3},
        {"ğşıİĞŞ", "tr", 3},
        {"ășțţĂȘȚŢ", "ro", 3},
        {"đĐ", "hr", 3},
        {"ñ¿¡Ñ", "es", 3},
        {"ãõÃÕ", "pt", 3},
        {"œŒêëîïûÿÊËÎÏÛŸ", "fr", 3},
        {"ìòÌÒ", "it", 3},
        {"æøÆØ", "da", 3},
        {"åÅ", "sv", 2},
        {"þðÞÐ", "is", 3},
        {"äöüÄÖÜ", "de", 1},
        {"éèçàÉÈÇÀ", "fr", 1},
        {"áíóúÁÍÓÚ", "es", 1},
        {"čšžČŠŽýÝ", "cs", 1},
    };
    struct Range {
        uint32_t from, to;
        const char* language;
    };
    static const Range kScripts[] = {
        {0x0400, 0x04FF, "ru"}, {0x0370, 0x03FF, "el"}, {0x3040, 0x30FF, "ja"},
        {0xAC00, 0xD7AF, "ko"}, {0x4E00, 0x9FFF, "zh"}, {0x0590, 0x05FF, "he"},
        {0x0600, 0x06FF, "ar"},
    };
    // Kept in the order in which the languages first score, which decides ties below; a sorted map
    // would change the result.
    std::vector<std::pair<std::string, int>> scores;
    const auto add = [&](const char* language, int weight) {
        for (auto& [name, score] : scores) {
            if (name == language) {
                score += weight;
                return;
            }
        }
        scores.push_back({language, weight});
    };
    size_t at = 0;
    uint32_t c = 0;
    while (at < text.size()) {
        // Bytes that are no UTF-8 are stepped over one at a time instead of refused, so a damaged
        // text still gets a guess from its remaining letters.
        if (!encodings::NextUtf8(text, at, c)) {
            ++at;
            continue;
        }
        if (c < 0x80) continue;
        for (const Range& r : kScripts) {
            if (c >= r.from && c <= r.to) add(r.language, 3);
        }
        for (const Clue& clue : kClues) {
            size_t i = 0;
            uint32_t letter = 0;
            const std::string letters = clue.letters;
            while (i < letters.size() && encodings::NextUtf8(letters, i, letter)) {
                if (letter == c) add(clue.language, clue.weight);
            }
        }
    }
    // max_element returns the first of equal maxima, so on a tie the language whose letter came
    // earlier in the text wins: "é ä" gives "fr", not "de". A text of ASCII alone leaves `scores`
    // empty and yields "en".
    const auto best =
        std::max_element(scores.begin(), scores.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    return best == scores.end() ? "en" : best->first;
}

// Only tags whose first attribute is src and whose body is empty are found. MakePage reads the
// files by these names, and ComposePage removes the same tags, so both patterns have to change
// together.
std::vector<std::string> PageScripts(const std::string& html) {
    std::vector<std::string> scripts;
    static const std::regex kScript(R"re(<script src="([^"]+)"[^>]*></script>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), kScript), end; it != end; ++it) {
        scripts.push_back((*it)[1]);
    }
    return scripts;
}

// Edits a copy of the folder page in steps: removals first, then language, title and attributes,
// then the party's text, and last the parts and scripts. The searches for elements thus run before
// any program text is in the page that could contain the same markup.
std::string ComposePage(const PageContents& contents, const std::string& web) {
    std::string html = contents.html;
    html = std::regex_replace(html, std::regex(R"re(<script src="[^"]+"[^>]*></script>\n?)re"), "");
    // The folder page's early fetches: the single file holds its parts.
    html =
        std::regex_replace(html, std::regex(R"re(<script id="early">[\s\S]*?</script>\n?)re"), "");
    // The organiser's preview of their own files is the folder page's, not the visitors'.
    html = std::regex_replace(html, std::regex(R"re(\s*<div id="own">[\s\S]*?</div>)re"), "");

    if (!contents.language.empty()) {
        // The 12 is the length of the searched text, so `at` is the first character of the old
        // value, and the replacement reaches up to its closing quote.
        const size_t at = Find(html, "<html lang=\"", web) + 12;
        html.replace(at, Find(html, "\"", web, at) - at, EscapeHtml(contents.language));
    }
    if (!contents.title.empty()) {
        const size_t from = Find(html, "<title>", web) + 7;
        html.replace(from, Find(html, "</title>", web, from) - from, EscapeHtml(contents.title));
        InsertAttribute(html, web, "data-title", contents.title);
    }
    // A show: the page reads its ?show, ?intro and ?step from this attribute as well.
    if (!contents.showQuery.empty()) InsertAttribute(html, web, "data-show", contents.showQuery);
    // Without JavaScript: the party's text beside the line saying that the picture needs it.
    if (!contents.partyText.empty()) {
        // The search starts at <body, so a <noscript> in the head is passed over. The text is
        // escaped and cannot close the <pre> or <noscript> around it.
        const size_t noscript = Find(html, "</noscript>", web, Find(html, "<body ", web));
        html.insert(noscript, "<pre>" + EscapeHtml(contents.partyText) + "</pre>");
    }

    std::string tail;
    // The type is none that browsers run, so the blocks stay plain data, and base64 has no '<'
    // that could end the element early. They precede the scripts because an inline script runs as
    // soon as the parser reaches it and finds only the elements before it.
    for (const PagePart& p : contents.parts) {
        tail += "<script type=\"application/octet-stream\" data-part=\"" + EscapeHtml(p.name) +
                "\">" + Base64(Gzip(p.bytes)) + "</script>\n";
    }
    if (!contents.inflater.empty()) {
        tail += "<script type=\"text/plain\" data-inflater>" + InlineScript(contents.inflater) +
                "</script>\n";
    }
    for (const auto& [name, script] : contents.scripts) {
        tail += "<script>" + InlineScript(script) + "</script>\n";
    }
    // The last </body> is taken, and the tail goes in as one piece, so the parts, inflater and
    // scripts keep the order built above.
    const size_t bodyEnd = html.rfind("</body>");
    if (bodyEnd == std::string::npos) Fail("page: " + web + "/index.html has no </body>");
    html.insert(bodyEnd, tail);
    return html;
}

}  // namespace qv7pack
