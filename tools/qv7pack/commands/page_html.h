// The single page's HTML from what it is made of, once read: the folder page's HTML, its
// scripts, its parts, the party's text, title and language. Reads and writes nothing, so that
// a fuzz target can feed it anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv7pack {

// A part of the page: its name in the page (as the attributes of <body> name it), and its bytes.
struct PagePart {
    std::string name;
    std::vector<uint8_t> bytes;
};

struct PageContents {
    std::string html;  // the folder page's index.html
    // The scripts that the folder page loads, in its order, by their src: their text.
    std::vector<std::pair<std::string, std::string>> scripts;
    std::vector<PagePart> parts;  // the program first, then the data files
    std::string inflater;         // run only where the browser lacks DecompressionStream
    std::string title;            // empty: the page finds it in the text
    std::string language;         // a language tag, as --lang takes it
    std::string partyText;        // UTF-8, shown where JavaScript is off
    std::string showQuery;        // empty: no show; else "show&intro=…"
};

// The single page. Failures (an index.html without the elements it needs) are thrown as
// Failure naming `web`.
std::string ComposePage(const PageContents& contents, const std::string& web);

// The folder page's script sources in its order (<script src="…">).
std::vector<std::string> PageScripts(const std::string& html);

// `text` as HTML text or attribute value: markup characters as references, control characters
// (but tab and line feed) shown as the tool's messages show them, "\x1b", "U+009B".
std::string EscapeHtml(const std::string& text);

// A script as the body of an inline <script>: "</script" in any case and "<!--" get a
// backslash after their "<", which JavaScript's strings and regular expressions read as the
// same text, and which no tokeniser takes as the element's end or an escape.
std::string InlineScript(const std::string& script);

// Whether `tag` is a language tag as HTML's lang takes it: letters, digits and hyphens, a
// primary tag of 2 or 3 letters ("pl", "pt-BR", "sr-Latn").
bool IsLanguageTag(const std::string& tag);

// The language of a UTF-8 text by its letters (the letters a language alone has among those
// that its neighbours write: ł for Polish, ř for Czech, ő for Hungarian, Cyrillic for Russian,
// …), "en" when they tell none.
std::string GuessLanguage(const std::string& text);

}  // namespace qv7pack
