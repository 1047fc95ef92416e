// Making the single page: the folder page's HTML with its scripts written inline and its parts
// (the program's WebAssembly and the files the page asks for, by the names the attributes of
// its <body> hold) each gzipped, base64 in a block of the page that its script "sources.js"
// unpacks with the browser's DecompressionStream.
#include "tools/qv7pack/commands/page.h"

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <vector>

#include "shared/encodings/cp437.h"
#include "tools/qv7pack/commands/check.h"
#include "tools/qv7pack/files/files.h"
#include "tools/qv7pack/messages/failure.h"

namespace qv7pack {

namespace {

constexpr uint64_t kMaxPageFileBytes = 16 << 20;
constexpr uint64_t kMaxArchiveFileBytes = 64 << 20;
constexpr const char* kDefaultWeb = "build/web";
constexpr const char* kProgramName = "qv7inv.wasm";

// A part of the page: its name in the page, the file it comes from, its bytes.
struct Part {
    std::string name;
    std::string path;
    std::vector<uint8_t> bytes;
};

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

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
    out.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END) Fail("page: zlib could not compress the page's parts");
    return out;
}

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

// `text` as HTML text or attribute value.
std::string EscapeHtml(const std::string& text) {
    std::string out;
    for (char c : text) {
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
            default:
                out += c;
        }
    }
    return out;
}

// A script as the body of an inline <script>: nothing in it may end the element or open a
// comment, which in JavaScript's strings and regular expressions mean the same escaped.
std::string InlineScript(const std::string& script) {
    std::string out;
    for (size_t i = 0; i < script.size(); ++i) {
        out += script[i];
        if (script.compare(i, 8, "</script") == 0 || script.compare(i, 4, "<!--") == 0) out += '\\';
    }
    return out;
}

void RefuseNonUtf8(const std::string& path, const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    uint32_t c = 0;
    while (at < bytes.size()) {
        if (!encodings::NextUtf8(bytes.data(), bytes.size(), at, c)) {
            Fail("page: " + path + ": no UTF-8 at byte " + std::to_string(at) +
                 "; --source-text takes the organiser's text in UTF-8 (qv7pack text makes " +
                 "qv7_inf.dat from it)");
        }
    }
}

// The page's folder, refused with the command that makes it when the page is not there.
std::string PageFolder(const std::string& given) {
    const std::string web = given.empty() ? kDefaultWeb : given;
    std::string missing;
    for (const char* name : {"index.html", kProgramName}) {
        if (!std::filesystem::is_regular_file(web + "/" + name)) {
            missing += (missing.empty() ? "" : " and ") + std::string(name);
        }
    }
    if (!missing.empty()) {
        Fail("page: the web page is not built: no " + missing + " in " + web +
             "; scripts/web.sh build makes it in build/web" +
             (given.empty() ? " (--web DIR names another folder)" : ""));
    }
    return web;
}

}  // namespace

void MakePage(const PageOptions& options) {
    const std::string web = PageFolder(options.web);
    std::string html = Text(ReadWholeFile(web + "/index.html", kMaxPageFileBytes));
    // The file that the page asks for by the name its attribute `attribute` of <body> holds:
    // `given`, else the one of that name in the page's folder, if any.
    const auto file = [&](const char* attribute, const std::string& given, const char* option) {
        std::smatch found;
        const std::regex named(std::string("<body[^>]* data-") + attribute + "=\"([^\"]+)\"");
        if (!std::regex_search(html, found, named)) {
            if (given.empty()) return Part{};
            Fail("page: the page of " + web + " takes no " + option + " file");
        }
        Part part{found[1], given, {}};
        if (given.empty() && std::filesystem::exists(web + "/" + part.name)) {
            part.path = web + "/" + part.name;
        }
        return part;
    };
    Part archive = file("archive", options.archive, "--archive");
    Part text = file("info", options.text, "--text");
    Part farewell = file("farewell", options.farewell, "--farewell");
    Part source = file("source-text", options.sourceText, "--source-text");
    if (archive.path.empty()) Fail("page: no archive: " + web + " has none, --archive names it");
    std::vector<Input> inputs = {{"the page", web + "/index.html"},
                                 {"the program", web + "/" + kProgramName}};
    for (const auto& [what, part] : {std::pair<const char*, const Part*>{"the archive", &archive},
                                     {"the info text", &text},
                                     {"the farewell", &farewell},
                                     {"the organiser's text", &source}}) {
        if (!part->path.empty()) inputs.push_back({what, part->path});
    }
    RefuseOutputOverInput(options.out, inputs);

    archive.bytes = ReadWholeFile(archive.path, kMaxArchiveFileBytes);
    for (Part* p : {&text, &farewell, &source}) {
        if (!p->path.empty()) p->bytes = ReadWholeFile(p->path, kMaxPageFileBytes);
    }
    if (!CheckData(archive.path, archive.bytes, text.path, text.bytes, options.memoryMegabytes)) {
        Fail("page: " + options.out + " not written: " + archive.path +
             (text.path.empty() ? "" : " and " + text.path) +
             " would not show as meant (the problems above, as qv7pack check tells them)");
    }
    if (!source.path.empty()) RefuseNonUtf8(source.path, source.bytes);
    std::vector<Part> parts = {{kProgramName, web + "/" + kProgramName,
                                ReadWholeFile(web + "/" + kProgramName, kMaxPageFileBytes)},
                               archive};
    for (const Part* p : {&text, &farewell, &source}) {
        if (!p->path.empty()) parts.push_back(*p);
    }

    // The scripts the folder page loads, in their order, and the links that fetch its parts.
    std::vector<std::string> scripts;
    const std::regex scriptTag(R"re(<script src="([^"]+)"[^>]*></script>\n?)re");
    for (std::sregex_iterator it(html.begin(), html.end(), scriptTag), end; it != end; ++it) {
        scripts.push_back((*it)[1]);
    }
    html = std::regex_replace(html, scriptTag, "");
    html = std::regex_replace(html, std::regex(R"(<link rel="preload"[^>]*>\n?)"), "");
    if (!options.title.empty()) {
        const std::string title = EscapeHtml(options.title);
        const size_t from = html.find("<title>"), to = html.find("</title>");
        const size_t body = html.find("<body ");
        if (from == std::string::npos || to < from || body == std::string::npos) {
            Fail("page: " + web + "/index.html has no <title> or <body> to name the party in");
        }
        html.insert(body + 6, "data-title=\"" + title + "\" ");
        html.replace(from + 7, to - from - 7, title);
    }

    // A show: the page reads its ?show, ?intro and ?step from this attribute as well; the
    // program's host checks the seconds as qv7inv does.
    if (options.show) {
        std::string query = "show";
        if (!options.intro.empty()) query += "&intro=" + options.intro;
        if (!options.step.empty()) query += "&step=" + options.step;
        const size_t body = html.find("<body ");
        if (body == std::string::npos) Fail("page: " + web + "/index.html has no <body>");
        html.insert(body + 6, "data-show=\"" + EscapeHtml(query) + "\" ");
    }

    std::string tail;
    size_t partsGzipped = 0;
    for (const Part& p : parts) {
        const std::vector<uint8_t> gzipped = Gzip(p.bytes);
        tail += "<script type=\"application/octet-stream\" data-part=\"" + p.name + "\">" +
                Base64(gzipped) + "</script>\n";
        partsGzipped += gzipped.size();
    }
    for (const std::string& name : scripts) {
        const std::string script = Text(ReadWholeFile(web + "/" + name, kMaxPageFileBytes));
        tail += "<script>" + InlineScript(script) + "</script>\n";
        partsGzipped += Gzip(std::vector<uint8_t>(script.begin(), script.end())).size();
    }
    const size_t bodyEnd = html.rfind("</body>");
    if (bodyEnd == std::string::npos) Fail("page: " + web + "/index.html has no </body>");
    html.insert(bodyEnd, tail);

    WriteFileAtomically(options.out, std::vector<uint8_t>(html.begin(), html.end()));
    std::string with;
    for (size_t i = 1; i < parts.size(); ++i) {
        with += (i == 1 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i].name;
    }
    std::printf(
        "%s: %zu bytes: the page of %s with its program, %s (%zu bytes gzipped one by "
        "one)\n",
        options.out.c_str(), html.size(), web.c_str(), with.c_str(), partsGzipped);
}

}  // namespace qv7pack
