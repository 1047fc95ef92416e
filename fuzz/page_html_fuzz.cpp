// Fuzz target: the single page's HTML (qv7pack page's writer) from the real index.html, with
// title, language, show query, party text, scripts, inflater and part names taken from the
// input (fields apart by 0xFF bytes). The page is tokenised as a browser tokenises it (tags,
// attributes, comments, and the raw text of <title>, <style>, <noscript> and <script> with
// the script data's escape states): every element the writer made must come out whole, with
// its own text and attributes, no script may enter an escape state, and no attribute or
// element may appear that the writer did not write.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tools/messages/failure.h"
#include "tools/messages/printable.h"
#include "tools/qv7pack/commands/page_html.h"

namespace {

struct Element {
    std::string name;
    std::map<std::string, std::string> attributes;  // values with their references decoded
    std::string text;                               // of the raw text elements, as written
};

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "page_html_fuzz: %s\n", what);
    std::abort();
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(uint8_t(c)));
    return s;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The references EscapeHtml writes, decoded; any other '&' is taken as it is.
std::string Decode(const std::string& value) {
    static const std::pair<const char*, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    for (size_t i = 0; i < value.size();) {
        bool found = false;
        for (const auto& [reference, c] : kReferences) {
            if (value.compare(i, std::strlen(reference), reference) == 0) {
                out += c;
                i += std::strlen(reference);
                found = true;
                break;
            }
        }
        if (!found) out += value[i++];
    }
    return out;
}

// Where the raw text of element `name` that starts at `at` ends: at "</name" followed by a
// space, '/' or '>'. For a script, the script data states decide whether such an end tag
// counts; the page's scripts must never leave the plain state.
size_t RawTextEnd(const std::string& html, size_t at, const std::string& name) {
    const std::string end = "</" + name;
    for (size_t i = at; i < html.size(); ++i) {
        if (name == "script" && html.compare(i, 4, "<!--") == 0)
            Finding("a script opens an escape");
        if (html[i] == '<' && Lower(html.substr(i, end.size())) == end) {
            const char next = i + end.size() < html.size() ? html[i + end.size()] : '>';
            if (IsSpace(next) || next == '/' || next == '>') return i;
        }
    }
    Finding("an element's raw text never ends");
}

// The elements of `html`, in order, as a browser's tokeniser meets their start tags.
std::vector<Element> Tokenise(const std::string& html) {
    std::vector<Element> elements;
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            ++i;
            continue;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            const size_t end = html.find("-->", i + 4);
            if (end == std::string::npos) Finding("a comment never ends");
            i = end + 3;
            continue;
        }
        if (i + 1 < html.size() &&
            (html[i + 1] == '!' || html[i + 1] == '/' || html[i + 1] == '?')) {
            const size_t end = html.find('>', i);
            if (end == std::string::npos) Finding("a tag never ends");
            i = end + 1;
            continue;
        }
        if (i + 1 >= html.size() || !std::isalpha(uint8_t(html[i + 1]))) {
            ++i;
            continue;
        }
        Element e;
        size_t p = i + 1;
        while (p < html.size() && !IsSpace(html[p]) && html[p] != '/' && html[p] != '>') {
            e.name += char(std::tolower(uint8_t(html[p++])));
        }
        while (true) {
            while (p < html.size() && (IsSpace(html[p]) || html[p] == '/')) ++p;
            if (p >= html.size()) Finding("a start tag never ends");
            if (html[p] == '>') break;
            std::string name;
            while (p < html.size() && !IsSpace(html[p]) && html[p] != '/' && html[p] != '>' &&
                   html[p] != '=') {
                name += char(std::tolower(uint8_t(html[p++])));
            }
            std::string value;
            if (p < html.size() && html[p] == '=') {
                ++p;
                if (p < html.size() && (html[p] == '"' || html[p] == '\'')) {
                    const size_t end = html.find(html[p], p + 1);
                    if (end == std::string::npos) Finding("an attribute value never ends");
                    value = html.substr(p + 1, end - p - 1);
                    p = end + 1;
                } else {
                    while (p < html.size() && !IsSpace(html[p]) && html[p] != '>')
                        value += html[p++];
                }
            }
            if (e.attributes.count(name)) Finding("an attribute given twice");
            e.attributes[name] = Decode(value);
        }
        i = p + 1;
        if (e.name == "script" || e.name == "style" || e.name == "title" || e.name == "noscript") {
            const size_t end = RawTextEnd(html, i, e.name);
            e.text = html.substr(i, end - i);
            i = end;
        }
        elements.push_back(std::move(e));
    }
    return elements;
}

// The input's fields, apart by 0xFF (which no UTF-8 text holds).
std::vector<std::string> Fields(const uint8_t* data, size_t size, size_t count) {
    std::vector<std::string> fields(count);
    size_t k = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF && k + 1 < count) {
            ++k;
        } else {
            fields[k] += char(data[i]);
        }
    }
    return fields;
}

// Text that EscapeHtml keeps as it is but for its markup: what the messages print as it is,
// between its tabs and line ends.
bool Plain(const std::string& text) {
    for (size_t from = 0; from <= text.size();) {
        const size_t end = std::min(text.find_first_of("\t\n", from), text.size());
        const std::string piece = text.substr(from, end - from);
        if (qv7pack::Printable(piece) != piece) return false;
        from = end + 1;
    }
    return true;
}

const std::string& Template() {
    static const std::string html = [] {
        std::ifstream in(QV7_FUZZ_INDEX_HTML, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"@QV7_ARCHIVE_NAME@", "qv7_inv.dat"},
              {"@QV7_INFO_NAME@", "qv7_inf.dat"},
              {"@QV7_FAREWELL_NAME@", "qv7_end.dat"}}) {
            for (size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, from.size(), to);
        }
        if (text.empty()) Finding("no index.html to start from");
        return text;
    }();
    return html;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> f = Fields(data, size, 8);
    qv7pack::PageContents page;
    page.html = Template();
    page.title = f[0];
    page.language = qv7pack::IsLanguageTag(f[1]) ? f[1] : "";
    page.showQuery = f[2];
    page.partyText = f[3];
    page.scripts = {{"page.js", f[4]}, {"qv7inv.js", f[5]}};
    page.inflater = f[6];
    page.parts = {
        {f[7].empty() ? "qv7inv.wasm" : f[7], std::vector<uint8_t>(f[3].begin(), f[3].end())}};
    std::string html;
    try {
        html = qv7pack::ComposePage(page, "web");
    } catch (const qv7pack::Failure&) {
        Finding("the real index.html was refused");
    }

    const std::vector<Element> elements = Tokenise(html);
    std::vector<const Element*> scripts;
    const Element* body = nullptr;
    const Element* title = nullptr;
    const Element* root = nullptr;
    std::vector<const Element*> noscripts;
    for (const Element& e : elements) {
        if (e.name == "script") scripts.push_back(&e);
        if (e.name == "body") body = &e;
        if (e.name == "title") title = &e;
        if (e.name == "html") root = &e;
        if (e.name == "noscript") noscripts.push_back(&e);
    }
    if (!body || !title || !root || noscripts.size() != 2)
        Finding("an element of the page is lost");
    // The part, the inflater where there is one, and the two scripts, whole, in order.
    const size_t expected = 1 + (page.inflater.empty() ? 0 : 1) + 2;
    if (scripts.size() != expected) Finding("the page has other scripts than the writer wrote");
    size_t k = 1;
    if (scripts[0]->attributes.at("data-part") != page.parts[0].name && Plain(page.parts[0].name))
        Finding("a part's name changed");
    if (!page.inflater.empty()) {
        if (scripts[k]->text != qv7pack::InlineScript(page.inflater))
            Finding("the inflater is cut");
        ++k;
    }
    for (const auto& [name, script] : page.scripts) {
        if (scripts[k]->text != qv7pack::InlineScript(script)) Finding("a script is cut");
        if (!scripts[k]->attributes.empty()) Finding("a script has attributes");
        ++k;
    }
    // The attributes: those of the page, and the ones the writer adds, with their own values.
    size_t bodyAttributes = 5 + (page.title.empty() ? 0 : 1) + (page.showQuery.empty() ? 0 : 1);
    if (body->attributes.size() != bodyAttributes || root->attributes.size() != 1)
        Finding("an attribute appeared or went");
    if (!page.title.empty() && Plain(page.title) &&
        (body->attributes.at("data-title") != page.title || Decode(title->text) != page.title))
        Finding("the title changed");
    if (!page.showQuery.empty() && Plain(page.showQuery) &&
        body->attributes.at("data-show") != page.showQuery)
        Finding("the show changed");
    if (!page.language.empty() && root->attributes.at("lang") != page.language)
        Finding("the language changed");
    if (!page.partyText.empty() && Plain(page.partyText)) {
        const std::string& text = noscripts[1]->text;
        const size_t pre = text.find("<pre>");
        if (pre == std::string::npos ||
            Decode(text.substr(pre + 5, text.size() - pre - 11)) != page.partyText)
            Finding("the party's text changed");
    }
    return 0;
}
