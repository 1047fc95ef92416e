// The studio's program: qv7pack's own command line (command_line/main.cpp, built in as
// qv7pack_command_line), run by the studio's worker over the files it has written into the
// in-memory file system, as an organiser runs it over files on disk: build, text --farewell,
// check and page, each with the arguments the studio's inputs and options give. What they print
// goes to the worker line by line, each stage told before it starts.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "tools/files/files.h"
#include "tools/qv7pack/archive/picture_blocks.h"
#include "tools/qv7pack/text/legibility.h"

int qv7pack_command_line(int argc, char** argv);

namespace {

// The stages the worker hears of, in order.
enum Stage { kBuild = 1, kFarewell, kCheck, kCells, kPage };

// Where the worker finds what was made: the data files by the names the program reads.
const std::string kOut = "/out";
const std::string kArchive = kOut + "/" + qv7::kArchiveName;
const std::string kInfo = kOut + "/" + qv7::kInfoName;
const std::string kFarewellOut = kOut + "/" + qv7::kFarewellName;
const std::string kPageOut = kOut + "/invitation.html";
const std::string kCellsOut = kOut + "/unreadable.txt";

void Tell(Stage stage) {
    std::fflush(stdout);
    std::fflush(stderr);
    EM_ASM({ Module["stage"]($0); }, int(stage));
}

// qv7pack with `args`: its exit status.
int Qv7pack(std::vector<std::string> args) {
    args.insert(args.begin(), "qv7pack");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int status = qv7pack_command_line(int(args.size()), argv.data());
    std::fflush(stdout);
    std::fflush(stderr);
    return status;
}

// The request: a line "NAME VALUE" for each input and option given, NAME as the command line
// names the option; the farewell and the page's folder apart.
struct Request {
    std::vector<std::string> build;
    std::string farewell;
    std::string page;
};

Request ReadRequest(const std::string& text) {
    Request request;
    request.build = {"build", "-o", kArchive, "--text-out", kInfo};
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (name == "farewell") {
            request.farewell = value;
        } else if (name == "page") {
            request.page = value;
        } else {
            request.build.push_back("--" + name);
            if (space != std::string::npos) request.build.push_back(value);
        }
    }
    return request;
}

// The first screen's character cells that do not read over the archive's background with its
// font and the info text, as rectangles of the screen: "X Y WIDTH HEIGHT" a line, into
// kCellsOut.
void WriteUnreadableCells() {
    const std::vector<uint8_t> archive = qv7pack::ReadWholeFile(kArchive, qv7::kArchiveBytes);
    const std::vector<uint8_t> info = qv7pack::ReadWholeFile(kInfo, 64 << 20);
    const qv7::ArchiveBlock& block = qv7::kArchiveBlocks[qv7::kBackgroundBlock];
    const qv7pack::Indexed background =
        qv7pack::DecodePictureBlock(archive.data() + block.offset, block.size);
    const uint8_t* font = archive.data() + qv7::kArchiveBlocks[qv7::kFontBlock].offset;
    const qv7pack::Legibility legibility =
        qv7pack::MeasureLegibility(background.pixels.data(), background.pal8.data(), font, info);
    std::string out;
    for (const qv7pack::Cell& cell : legibility.unreadable) {
        const int x = qv7::kTextX + 8 * cell.column + 1;  // as the viewer draws a glyph's columns
        const int y = qv7::kTextWindowTop + 16 * cell.line;
        out += std::to_string(x) + " " + std::to_string(y) + " 8 16\n";
    }
    qv7pack::WriteFileAtomically(kCellsOut, std::vector<uint8_t>(out.begin(), out.end()));
}

}  // namespace

// The program is linked whole, with no symbols to look up at run time: emscripten's own dlsym
// stops the program, this one finds nothing (so qv7pack runs libimagequant without OpenMP's
// thread count, which this one-thread build does not have).
extern "C" void* dlsym(void*, const char*) {
    return nullptr;
}

// Makes the archive and the info text (build), the farewell when given (text --farewell),
// check's report, the unreadable cells and the single page (page) from the request, in the
// working folder the worker chose; 0 when all were made, else the stage that failed (its
// message on standard error, as the command line gives it).
extern "C" EMSCRIPTEN_KEEPALIVE int studio_make(const char* requestText) {
    // Emscripten's processes start with a umask of 0777, under which a file written whole
    // would be no one's to read: the one a shell gives.
    umask(022);
    const Request request = ReadRequest(requestText);
    Tell(kBuild);
    if (Qv7pack(request.build) != 0) return kBuild;
    std::vector<std::string> page = {"page",   "-o",  kPageOut, "--archive", kArchive,
                                     "--text", kInfo, "--web",  request.page};
    if (!request.farewell.empty()) {
        Tell(kFarewell);
        if (Qv7pack({"text", request.farewell, "-o", kFarewellOut, "--farewell"}) != 0) {
            return kFarewell;
        }
        page.insert(page.end(), {"--farewell", kFarewellOut});
    }
    // check names the files as they are downloaded; its findings are told, not refused.
    Tell(kCheck);
    char inputs[4096];
    if (getcwd(inputs, sizeof inputs) == nullptr || chdir(kOut.c_str()) != 0) return kCheck;
    Qv7pack({"check", qv7::kArchiveName, qv7::kInfoName});
    if (chdir(inputs) != 0) return kCheck;
    Tell(kCells);
    try {
        WriteUnreadableCells();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv7pack: %s\n", e.what());
        return kCells;
    }
    Tell(kPage);
    if (Qv7pack(page) != 0) return kPage;
    Tell(Stage(0));
    return 0;
}
