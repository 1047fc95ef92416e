// The Windows zip: the exe and its licence texts from the Windows build's parts folder
// (scripts/windows.sh build, or the package's share/qv7inv/windows), the data files checked as
// `check` checks them, the party's title for the window beside them, and a README.txt that
// starts with the party's title and text before what the exe's own README says; written with
// libzip into memory, then as one file.
#include "tools/qv7pack/commands/windows.h"

#include <zip.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "format/data_format.h"
#include "tools/files/files.h"
#include "tools/messages/failure.h"
#include "tools/qv7pack/commands/check.h"
#include "tools/qv7pack/commands/page.h"
#include "tools/qv7pack/commands/parts_folder.h"

namespace qv7pack {

namespace {

constexpr uint64_t kMaxPartBytes = 64 << 20;
constexpr const char* kFolder = "qv7inv/";
// What the parts folder holds, as the zip names them.
constexpr const char* kExe = "qv7inv.exe";
constexpr const char* kReadme = "README.txt";
constexpr const char* kLicences[] = {"COPYING.txt", "LICENSES.txt"};

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// `text` with CR LF line ends, as Notepad of any Windows shows them.
std::string WindowsLines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The zip of `entries` (name, bytes), deflated, in memory.
std::vector<uint8_t> Zip(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                         const std::string& out) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    const auto fail = [&](const std::string& why) {
        if (zip) zip_discard(zip);
        if (buffer) zip_source_free(buffer);
        Fail("windows: " + out + ": libzip: " + why);
    };
    if (!zip) fail(zip_error_strerror(&error));
    zip_source_keep(buffer);  // read back once the zip is closed
    const time_t now = std::time(nullptr);
    for (const auto& [name, bytes] : entries) {
        zip_source_t* data = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index =
            data ? zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (data) zip_source_free(data);
            fail(zip_strerror(zip));
        }
        zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(zip, zip_uint64_t(index), now, 0);
    }
    if (zip_close(zip) != 0) fail(zip_strerror(zip));
    zip = nullptr;
    std::vector<uint8_t> bytes;
    zip_stat_t stat;
    if (zip_source_stat(buffer, &stat) != 0 || zip_source_open(buffer) != 0) {
        fail(zip_error_strerror(zip_source_error(buffer)));
    }
    bytes.resize(stat.size);
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (read != zip_int64_t(bytes.size())) Fail("windows: " + out + ": libzip: short read");
    return bytes;
}

}  // namespace

void MakeWindowsZip(const WindowsOptions& options) {
    const PartsFolder found = FindPartsFolder("windows");
    const std::string parts = options.windows.empty() ? found.path : options.windows;
    std::vector<Input> inputs;
    for (const char* name : {kExe, kReadme, kLicences[0], kLicences[1]}) {
        const std::string path = parts + "/" + name;
        if (!std::filesystem::is_regular_file(path)) {
            Fail("windows: the Windows program is not built: no " + std::string(name) + " in " +
                 parts + "; " +
                 (options.windows.empty() ? found.madeBy + " puts it there"
                                          : "scripts/windows.sh build makes it"));
        }
        inputs.push_back({"the Windows part", path});
    }
    inputs.push_back({"the archive", options.archive});
    inputs.push_back({"the info text", options.text});
    if (!options.farewell.empty()) inputs.push_back({"the farewell", options.farewell});
    if (!options.sourceText.empty()) inputs.push_back({"the organiser's text", options.sourceText});
    RefuseOutputOverInput(options.out, inputs);

    const std::vector<uint8_t> archive = ReadWholeFile(options.archive, kMaxPartBytes);
    const std::vector<uint8_t> text = ReadWholeFile(options.text, kMaxPartBytes);
    if (!CheckData(options.archive, archive, options.text, text, options.memoryMegabytes)) {
        Fail("windows: " + options.out + " not written: " + options.archive + " and " +
             options.text + " would not show as meant (the problems above, as qv7pack check " +
             "tells them)");
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries = {
        {kExe, ReadWholeFile(parts + "/" + kExe, kMaxPartBytes)},
        {qv7::kArchiveName, archive},
        {qv7::kInfoName, text},
    };
    if (!options.farewell.empty()) {
        entries.push_back(
            {qv7::kFarewellName, ReadWholeFile(options.farewell, qv7::kFarewellMaxBytes)});
    }
    if (!options.title.empty())
        entries.push_back({qv7::kWindowTitleName, Bytes(options.title + "\r\n")});

    // README.txt: the party's title and text, then the exe's own README. UTF-8 with its mark,
    // which Notepad then takes as UTF-8 on every Windows.
    std::string party;
    if (!options.sourceText.empty()) {
        const std::vector<uint8_t> source = ReadWholeFile(options.sourceText, kMaxPartBytes);
        RefuseNonUtf8("windows", options.sourceText, source);
        party.assign(source.begin(), source.end());
    } else {
        party = DecodeInfoText(text, archive);
    }
    while (!party.empty() && (party.back() == '\n' || party.back() == '\r')) party.pop_back();
    std::string readme = "\xEF\xBB\xBF";
    if (!options.title.empty()) {
        readme += options.title + "\n" +
                  std::string(std::min<size_t>(options.title.size(), 78), '=') + "\n\n";
    }
    const std::vector<uint8_t> own = ReadWholeFile(parts + "/" + kReadme, kMaxPartBytes);
    readme += party + "\n\n\n" + std::string(own.begin(), own.end());
    entries.push_back({kReadme, Bytes(WindowsLines(readme))});
    for (const char* licence : kLicences) {
        entries.push_back({licence, ReadWholeFile(parts + "/" + licence, kMaxPartBytes)});
    }
    for (auto& entry : entries) entry.first = kFolder + entry.first;

    const std::vector<uint8_t> zip = Zip(entries, options.out);
    WriteFileAtomically(options.out, zip);
    Tell(options.out + ": " + std::to_string(zip.size()) + " bytes: qv7inv.exe with the " +
         (options.farewell.empty() ? "two" : "three") + " data files" +
         (options.title.empty() ? "" : ", the window's title") + ", README.txt and the licences");
}

}  // namespace qv7pack
