// The studio's program: qv7pack's build, text, check and page commands, run by the studio's
// worker over the files it has written into the in-memory file system, as the command line
// runs them over files on disk. What they print goes to the worker line by line, each stage
// told before it starts, and a failure is told as the command line tells it.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "machine/memory.h"
#include "tools/qv7pack/archive/picture_blocks.h"
#include "tools/qv7pack/commands/build.h"
#include "tools/qv7pack/commands/check.h"
#include "tools/qv7pack/commands/page.h"
#include "tools/qv7pack/commands/text.h"
#include "tools/qv7pack/files/files.h"
#include "tools/qv7pack/messages/failure.h"
#include "tools/qv7pack/pictures/contrast.h"
#include "tools/qv7pack/text/legibility.h"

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

// The request: a line "NAME VALUE" for each input and option given.
struct Request {
    qv7pack::BuildOptions build;
    std::string farewell;
    std::string page;  // the page's folder, with its program
};

Request ReadRequest(const char* text) {
    Request request;
    qv7pack::BuildOptions& b = request.build;
    b.out = kArchive;
    b.textOut = kInfo;
    std::string lines = text;
    for (size_t at = 0; at < lines.size();) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        const std::string name = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (name == "title") b.title = value;
        if (name == "background") b.background = value;
        if (name == "frames") b.frames = value;
        if (name == "font") b.font = value;
        if (name == "text") b.text = value;
        if (name == "from") b.from = value;
        if (name == "font-encoding") b.fontEncoding = value;
        if (name == "fit") b.fit = true;
        if (name == "crop") b.crop = true;
        if (name == "farewell") request.farewell = value;
        if (name == "page") request.page = value;
        if (name == "text-colour") {
            const std::optional<qv7pack::TextColour> colour = qv7pack::ParseTextColour(value);
            if (!colour)
                qv7pack::Fail(
                    "build: --text-colour takes auto, white, black, none or "
                    "RRGGBB, not " +
                    value);
            b.textColour = *colour;
            b.textColourGiven = true;
        }
    }
    return request;
}

// The first screen's character cells that do not read over the archive's background with its
// font and the info text, as rectangles of the screen: "X Y WIDTH HEIGHT" a line, into kCellsOut.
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

// Makes the archive, the info text, the farewell (when given), check's report, the unreadable
// cells and the single page from the request; 0 when all were made, else the stage that failed
// (its message on standard error, as the command line gives it).
extern "C" EMSCRIPTEN_KEEPALIVE int studio_make(const char* requestText) {
    // Emscripten's processes start with a umask of 0777, under which a file written whole
    // would be no one's to read: the one a shell gives.
    umask(022);
    Stage stage = kBuild;
    try {
        const Request request = ReadRequest(requestText);
        Tell(stage);
        qv7pack::Build(request.build);
        if (!request.farewell.empty()) {
            Tell(stage = kFarewell);
            qv7pack::TextOptions farewell;
            farewell.in = request.farewell;
            farewell.out = kFarewellOut;
            farewell.farewell = true;
            qv7pack::ConvertText(farewell);
        }
        // check names the files as they are downloaded.
        Tell(stage = kCheck);
        chdir(kOut.c_str());
        qv7pack::Check(qv7::kArchiveName, qv7::kInfoName, pc::kDefaultExtendedMegabytes);
        Tell(stage = kCells);
        WriteUnreadableCells();
        Tell(stage = kPage);
        qv7pack::PageOptions page;
        page.out = kPageOut;
        page.archive = kArchive;
        page.text = kInfo;
        if (!request.farewell.empty()) page.farewell = kFarewellOut;
        page.memoryMegabytes = pc::kDefaultExtendedMegabytes;
        page.web = request.page;
        qv7pack::MakePage(page);
        Tell(Stage(0));
        return 0;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "qv7pack: %s\n", e.what());
        std::fflush(stderr);
        return stage;
    }
}
