// Making the single page: reads the folder page (its HTML, scripts, program and inflater) and
// the data files it asks for by the names the attributes of its <body> hold, checks them as
// `check` does, and writes the page that page_html composes, whole or not at all.
#include "tools/qv7pack/commands/page.h"

#include <filesystem>
#include <regex>
#include <vector>

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "shared/encodings/cp437.h"
#include "tools/files/files.h"
#include "tools/messages/failure.h"
#include "tools/qv7pack/commands/check.h"
#include "tools/qv7pack/commands/page_html.h"
#include "tools/qv7pack/commands/parts_folder.h"

namespace qv7pack {

namespace {

constexpr uint64_t kMaxPageFileBytes = 16 << 20;
constexpr uint64_t kMaxArchiveFileBytes = 64 << 20;
constexpr const char* kProgramName = "qv7inv.wasm";
constexpr const char* kInflaterName = "inflate.js";
// The most of the info text shown where JavaScript is off (as page.js shows it) or in a README.
constexpr size_t kShownBytes = 512 * 1024;

// A data file of the page: its name in the page and the file it comes from.
struct Source {
    std::string name;
    std::string path;
    std::vector<uint8_t> bytes;
};

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The page's folder, refused with the command that makes it when the page is not there.
std::string PageFolder(const std::string& given) {
    const PartsFolder found = FindPartsFolder("web");
    const std::string web = given.empty() ? found.path : given;
    std::string missing;
    for (const char* name : {"index.html", kProgramName}) {
        if (!std::filesystem::is_regular_file(web + "/" + name)) {
            missing += (missing.empty() ? "" : " and ") + std::string(name);
        }
    }
    if (!missing.empty()) {
        Fail("page: the web page is not built: no " + missing + " in " + web +
             (given.empty()
                  ? "; " + found.madeBy + " makes it there (--web DIR names another folder)"
                  : "; scripts/web.sh build makes it in build/web"));
    }
    return web;
}

}  // namespace

void RefuseNonUtf8(const std::string& command, const std::string& path,
                   const std::vector<uint8_t>& bytes) {
    size_t at = 0;
    uint32_t c = 0;
    while (at < bytes.size()) {
        if (!encodings::NextUtf8(bytes.data(), bytes.size(), at, c)) {
            Fail(command + ": " + path + ": no UTF-8 at byte " + std::to_string(at) +
                 "; --source-text takes the organiser's text in UTF-8 (qv7pack text makes " +
                 "qv7_inf.dat from it)");
        }
    }
}

std::string DecodeInfoText(const std::vector<uint8_t>& text, const std::vector<uint8_t>& archive) {
    uint32_t characters[256];
    for (int code = 0; code < 256; ++code) characters[code] = encodings::kCp437ToUnicode[code];
    if (archive.size() >= qv7::kPaletteBlockOffset + qv7::kPaletteBlockBytes) {
        for (const qv7::LaidLetter& letter :
             qv7::ReadLaidLetters(archive.data() + qv7::kPaletteBlockOffset))
            characters[letter.code] = letter.character;
    }
    std::string out;
    const size_t end = std::min(text.size(), kShownBytes);
    for (size_t at = 0; at < end; ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
        encodings::AppendUtf8(out, text[at] == '\n' ? '\n' : characters[text[at]]);
    }
    return out;
}

void MakePage(const PageOptions& options) {
    const std::string web = PageFolder(options.web);
    PageContents page;
    page.html = Text(ReadWholeFile(web + "/index.html", kMaxPageFileBytes));
    // The file that the page asks for by the name its attribute `attribute` of <body> holds:
    // `given`, else the one of that name in the page's folder, if any.
    const auto file = [&](const char* attribute, const std::string& given, const char* option) {
        std::smatch found;
        const std::regex named(std::string("<body[^>]* data-") + attribute + "=\"([^\"]+)\"");
        if (!std::regex_search(page.html, found, named)) {
            if (given.empty()) return Source{};
            Fail("page: the page of " + web + " takes no " + option + " file");
        }
        Source source{found[1], given, {}};
        if (given.empty() && std::filesystem::exists(web + "/" + source.name)) {
            source.path = web + "/" + source.name;
        }
        return source;
    };
    Source archive = file("archive", options.archive, "--archive");
    Source text = file("info", options.text, "--text");
    Source farewell = file("farewell", options.farewell, "--farewell");
    Source organisers = file("source-text", options.sourceText, "--source-text");
    if (archive.path.empty()) Fail("page: no archive: " + web + " has none, --archive names it");

    // Every file read, the page's own parts with the data: none of them may be the output.
    const std::string inflater = web + "/" + kInflaterName;
    std::vector<Input> inputs = {{"the page", web + "/index.html"},
                                 {"the program", web + "/" + kProgramName}};
    for (const std::string& script : PageScripts(page.html)) {
        inputs.push_back({"the page's script", web + "/" + script});
    }
    if (std::filesystem::exists(inflater)) inputs.push_back({"the page's inflater", inflater});
    for (const auto& [what, source] :
         {std::pair<const char*, const Source*>{"the archive", &archive},
          {"the info text", &text},
          {"the farewell", &farewell},
          {"the organiser's text", &organisers}}) {
        if (!source->path.empty()) inputs.push_back({what, source->path});
    }
    RefuseOutputOverInput(options.out, inputs);

    archive.bytes = ReadWholeFile(archive.path, kMaxArchiveFileBytes);
    for (Source* s : {&text, &farewell, &organisers}) {
        if (!s->path.empty()) s->bytes = ReadWholeFile(s->path, kMaxPageFileBytes);
    }
    if (!CheckData(archive.path, archive.bytes, text.path, text.bytes, options.memoryMegabytes)) {
        Fail("page: " + options.out + " not written: " + archive.path +
             (text.path.empty() ? "" : " and " + text.path) +
             " would not show as meant (the problems above, as qv7pack check tells them)");
    }
    if (!organisers.path.empty()) RefuseNonUtf8("page", organisers.path, organisers.bytes);

    page.parts.push_back(
        {kProgramName, ReadWholeFile(web + "/" + kProgramName, kMaxPageFileBytes)});
    for (const Source* s : {&archive, &text, &farewell, &organisers}) {
        if (!s->path.empty()) page.parts.push_back({s->name, s->bytes});
    }
    for (const std::string& script : PageScripts(page.html)) {
        page.scripts.push_back(
            {script, Text(ReadWholeFile(web + "/" + script, kMaxPageFileBytes))});
    }
    if (std::filesystem::exists(inflater)) {
        page.inflater = Text(ReadWholeFile(inflater, kMaxPageFileBytes));
    }
    page.partyText = organisers.path.empty() ? DecodeInfoText(text.bytes, archive.bytes)
                                             : Text(organisers.bytes);
    page.title = options.title;
    page.language = options.language.empty() ? GuessLanguage(page.partyText) : options.language;
    if (options.show) {
        page.showQuery = "show";
        if (!options.intro.empty()) page.showQuery += "&intro=" + options.intro;
        if (!options.step.empty()) page.showQuery += "&step=" + options.step;
    }

    const std::string html = ComposePage(page, web);
    WriteFileAtomically(options.out, std::vector<uint8_t>(html.begin(), html.end()));
    std::string with;
    for (size_t i = 1; i < page.parts.size(); ++i) {
        with += (i == 1 ? "" : i + 1 == page.parts.size() ? " and " : ", ") + page.parts[i].name;
    }
    Tell(options.out + ": " + std::to_string(html.size()) + " bytes: the page of " + web + " (in " +
         page.language + ") with its program, " + with);
}

}  // namespace qv7pack
