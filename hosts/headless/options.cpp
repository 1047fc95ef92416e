// Parsing of the headless host's options.
#include "hosts/headless/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/headless/video_recorder.h"
#include "hosts/options/host_options.h"
#include "machine/memory.h"
#include "shared/command_line/values.h"
#include "shared/version/version.h"

namespace headless {

using command_line::ParseNumber;
using command_line::Row;
using command_line::Split;

namespace {

// N:FILE added to a std::vector<ScheduledFile>; the option's message for anything else.
std::string TakeScheduledFile(const Row& row, const char* text) {
    const std::string value = text;
    // The first colon ends the number, so the file name may hold more of them: "120:a:b.bin" is
    // retrace 120 and "a:b.bin".
    const size_t colon = value.find(':');
    const std::optional<uint64_t> n =
        colon == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, colon));
    // The order matters: without a colon n is empty and the size test is not reached. That test
    // refuses an empty name, as in "120:".
    if (!n || colon + 1 == value.size())
        return std::string(row.name) + " wants N:FILE, not '" + value + "'";
    // The row carries its target as an untyped pointer, so this function may only stand in rows
    // whose target is such a vector.
    static_cast<std::vector<ScheduledFile>*>(row.into)->push_back({*n, value.substr(colon + 1)});
    return "";
}

// A number into a uint64_t; the option's message for anything else.
std::string TakeNumber(const Row& row, const char* text) {
    const std::string value = text;
    const std::optional<uint64_t> n = ParseNumber(value);
    if (!n) return std::string(row.name) + " wants a number, not '" + value + "'";
    *static_cast<uint64_t*>(row.into) = *n;
    return "";
}

// A recording into a std::vector<std::string>, by the ending of its name.
std::string TakeRecording(const Row& row, const char* text) {
    const std::string value = text;
    // The last dot counts, so "run.1.mp4" is an MP4. The comparison is exact: "run.GIF" is
    // refused, as is a name without a dot.
    const size_t dot = value.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : value.substr(dot);
    if (ext != ".gif" && ext != ".mp4" && ext != ".webm")
        return "--record wants a file ending in .gif, .mp4 or .webm, not '" + value + "'";
    static_cast<std::vector<std::string>*>(row.into)->push_back(value);
    return "";
}

// The threads of each video encoder into an int.
std::string TakeThreads(const Row& row, const char* text) {
    const std::string value = text;
    const std::optional<uint64_t> threads = ParseNumber(value);
    // The range is checked on the 64-bit value, before it is narrowed to int. 0 is refused here,
    // so the "as many as its format takes" default is had by leaving the option out.
    if (!threads || *threads < 1 || *threads > uint64_t(kMaxRecordThreads))
        return "--record-threads wants a number from 1 to " + std::to_string(kMaxRecordThreads) +
               ", not '" + value + "'";
    *static_cast<int*>(row.into) = int(*threads);
    return "";
}

// One mode of a "modes=" list: HEX:WxHxBPP followed by flags.
std::optional<pc::VbeMode> ParseMode(const std::string& entry) {
    // "101:640x480x8:nolfb" becomes three fields: the number 0x101, the size and depth, and one
    // flag. The first two must be there.
    const std::vector<std::string> fields = Split(entry, ':');
    if (fields.size() < 2) return std::nullopt;
    char* end = nullptr;
    const unsigned long number = std::strtoul(fields[0].c_str(), &end, 16);
    // strtoul stops at the first character that is not hex, which *end then shows. An empty field
    // leaves *end at the terminator too, so it needs its own test.
    if (fields[0].empty() || *end || number > 0xFFFF) return std::nullopt;
    unsigned w = 0, h = 0, bpp = 0;
    char tail = 0;
    // The extra %c catches what follows the depth: "640x480x8" converts three items, "640x480x8z"
    // four, and only three is accepted.
    if (std::sscanf(fields[1].c_str(), "%ux%ux%u%c", &w, &h, &bpp, &tail) != 3) return std::nullopt;
    // These limits keep the casts below from wrapping: a width of 65536 would otherwise be stored
    // as 0.
    if (w > 0xFFFF || h > 0xFFFF || bpp > 32) return std::nullopt;
    pc::VbeMode mode;
    mode.number = uint16_t(number);
    mode.width = uint16_t(w);
    mode.height = uint16_t(h);
    mode.bitsPerPixel = uint8_t(bpp);
    // Flags may come in any order, and of several planes= the last one holds. One unknown flag
    // refuses the whole entry.
    for (size_t i = 2; i < fields.size(); ++i) {
        unsigned planes = 0;
        if (fields[i] == "nolfb") {
            mode.linear = false;
        } else if (fields[i] == "noinfo") {
            mode.answers = false;
        } else if (std::sscanf(fields[i].c_str(), "planes=%u%c", &planes, &tail) == 1 &&
                   planes <= 0xFF) {
            // Exactly one conversion means the digits end the field: "planes=4" stores 4, while
            // "planes=4x" converts two items and is refused, as is 256, which does not fit the
            // byte.
            mode.planes = uint8_t(planes);
        } else {
            return std::nullopt;
        }
    }
    return mode;
}

// --vbe KIND into a pc::MachineConfig: the message of a wrong KIND, or empty.
std::string TakeVbe(const Row& row, const char* text) {
    const std::string kind = text;
    // Each --vbe edits the same configuration, so repeated ones add up in the order given: nolfb
    // after a modes= list changes the listed modes, but before it changes modes that the list then
    // replaces. "standard" changes nothing, and so does not undo an earlier KIND.
    pc::MachineConfig& config = *static_cast<pc::MachineConfig*>(row.into);
    if (kind == "standard") return "";
    if (kind == "none") {
        config.vbePresent = false;
    } else if (kind == "nolfb") {
        for (pc::VbeMode& m : config.modes) m.linear = false;
    } else if (kind == "no640") {
        // Modes are matched by size and depth, not by number, so each 8-bit mode of the visible
        // size goes, and modes of that size at another depth stay.
        std::erase_if(config.modes, [](const pc::VbeMode& m) {
            return m.width == pc::kVisibleWidth && m.height == pc::kVisibleHeight &&
                   m.bitsPerPixel == 8;
        });
    } else if (kind == "nomap") {
        config.mappingFails = true;
    } else if (kind.rfind("modes=", 0) == 0) {
        // The list replaces the modes rather than adding to them. An empty one leaves no mode at
        // all, yet vbePresent is untouched, which makes it different from "none".
        config.modes.clear();
        const std::string list = kind.substr(6);
        if (list.empty()) return "";
        for (const std::string& entry : Split(list, ',')) {
            const std::optional<pc::VbeMode> mode = ParseMode(entry);
            // The entries before a bad one are in the configuration already; that does no harm, as
            // the message makes ParseOptions end the run.
            if (!mode) return "--vbe modes: bad entry '" + entry + "'";
            config.modes.push_back(*mode);
        }
    } else {
        return "--vbe: unknown kind '" + kind + "'";
    }
    return "";
}

// The headless host's table: the rows as --help lists them.
command_line::Table TableOf(Options& o, bool& help, bool& version) {
    using command_line::kAnotherForm;
    using command_line::kRepeatable;
    // The help of options whose ranges are kept elsewhere.
    static const std::string threads =
        "threads of each video encoder (1 to " + std::to_string(kMaxRecordThreads) + "; " +
        std::to_string(kMp4Threads) + " for MP4, " + std::to_string(kWebmThreads) + " for WebM)";
    // These strings are static, built at the first call, so that the c_str() pointers given to the
    // rows stay valid after the table is returned.
    static const std::string memory = "the PC's extended memory, where the heap lives (1 to " +
                                      std::to_string(pc::kMaxExtendedMegabytes) + ", " +
                                      std::to_string(pc::kDefaultExtendedMegabytes) + ")";
    static const std::string retraces = "stop a run still going at retrace N with status " +
                                        std::to_string(keyboard::kStoppedStatus) + " (" +
                                        std::to_string(keyboard::kDefaultMaxRetraces) + ")";
    command_line::Table t;
    // Each row pairs a target with the function that casts it back, so the two must be changed
    // together. The targets lie in o, help and version, which must therefore outlive the parsing.
    // The second --record row has neither target nor function: it only adds help text, and
    // TakeRecording takes all three endings.
    t.rows = {
        options::KeysRow(o.keys,
                         "type KEY at the start of retrace N (Esc, Up, Down, PgUp, PgDn,\n"
                         "Home, End, Enter, Space, F1-F12, a letter or digit, or 0xNN)"),
        {"--dump", "N:FILE", &o.dumps, TakeScheduledFile, kRepeatable, "",
         "at retrace N write the 307,200 visible bytes and the 768 DAC bytes"},
        {"--last-dump", "FILE", &o.lastDump, command_line::TakeText, 0, "",
         "the same for the last picture shown before text mode returned"},
        {"--shot", "N:FILE.png", &o.shots, TakeScheduledFile, kRepeatable, "",
         "at retrace N write the picture as PNG"},
        {"--last-shot", "FILE.png", &o.lastShot, command_line::TakeText, 0, "",
         "the last picture shown before text mode returned, as PNG"},
        {"--record", "FILE.gif", &o.records, TakeRecording, kRepeatable, "",
         "the whole run as an animated GIF, one frame per change"},
        {"--record", "FILE.mp4", nullptr, nullptr, kAnotherForm, "",
         "the whole run as a video, H.264 in MP4 (or VP9 for FILE.webm):\n"
         "one frame per retrace at 60000/1001 a second, scaled 2x (1280x960);\n"
         "--record may be given several times"},
        {"--record-threads", "N", &o.recordThreads, TakeThreads, 0, "", threads.c_str()},
        {"--vbe", "KIND", &o.machine, TakeVbe, kRepeatable, "",
         "standard, none, nolfb, no640, nomap, or modes=HEX:WxHxBPP[:nolfb]\n"
         "[:noinfo][:planes=N],... (a mode list of your own; empty: none)"},
        {"--refuse-alloc", "N", &o.machine.refuseAlloc, TakeNumber, 0, "",
         "refuse the program's N-th heap request"},
        {"--heap", "BYTES", &o.machine.heapLimit, TakeNumber, 0, "",
         "the program may hold at most BYTES of heap at once"},
        options::MemoryRow(o.machine.extendedMegabytes, memory.c_str()),
        {"--max-retraces", "N", &o.maxRetraces, TakeNumber, 0, "", retraces.c_str()},
        {"--log", "FILE", &o.log, command_line::TakeText, 0, "", "write the machine's log"},
    };
    for (Row& row : options::EndingRows(help, version, "print the version"))
        t.rows.push_back(std::move(row));
    command_line::Wording& w = t.wording;
    w.unknown = w.extraOperand = "unknown option $1 (--help lists them)";
    w.missingValue = "option $1 wants a value (--help lists them)";
    w.twice = "$1 given twice (--help lists them)";
    // What follows "--" is left for the program; ParseOptions hands it on as programArgs.
    w.restAfterDashes = true;
    return t;
}

// What --help prints after the list of options.
const char kAfterList[] =
    "Retrace 0 is the moment the graphics mode is set. Every file is written beside its name\n"
    "and renamed into place once complete; one that cannot be written (a full disk) is told\n"
    "with the system's reason, nothing of it is left, and the run ends with status 73. No\n"
    "output may be one of the program's data files (in any case of its name, or through a\n"
    "link): that is refused before the run, status 64. Ctrl-C, SIGTERM or SIGHUP stop the run\n"
    "at the next retrace, complete the recordings and end by the signal; a second one ends\n"
    "at once and removes what is not complete.\n";

// What --help prints.
std::string Usage() {
    // The table needs targets even when only its text is wanted, so it gets throwaway ones and the
    // caller's options stay as they are.
    Options o;
    bool help = false, version = false;
    return "Usage: qv7inv-headless [OPTIONS] [-- PROGRAM-ARGS]\n"
           "Runs the intro on the emulated PC with a virtual clock, in the current folder.\n" +
           command_line::OptionList(TableOf(o, help, version), 24) + kAfterList;
}

}  // namespace

// Both the check for two outputs in one file and main's check against the program's data files
// work from this list, so a new option that writes a file has to be added here to be covered by
// them. An empty name means the option was not given.
std::vector<files::NamedFile> Outputs(const Options& o) {
    std::vector<files::NamedFile> outputs;
    for (const ScheduledFile& d : o.dumps) outputs.push_back({"--dump", d.path});
    for (const ScheduledFile& s : o.shots) outputs.push_back({"--shot", s.path});
    if (!o.lastDump.empty()) outputs.push_back({"--last-dump", o.lastDump});
    if (!o.lastShot.empty()) outputs.push_back({"--last-shot", o.lastShot});
    if (!o.log.empty()) outputs.push_back({"--log", o.log});
    for (const std::string& r : o.records) outputs.push_back({"--record", r});
    return outputs;
}

int ParseOptions(int argc, char** argv, Options& o) {
    bool help = false, printVersion = false;
    const command_line::Outcome read =
        command_line::Parse(TableOf(o, help, printVersion), options::Arguments(argc, argv));
    // Help and version are looked at before the error, so a line that set either ends with 0 even
    // when Parse also reported a mistake.
    if (help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (printVersion) {
        version::Print("qv7inv-headless");
        return 0;
    }
    if (!read.error.empty()) {
        std::fprintf(stderr, "qv7inv-headless: %s\n", read.error.c_str());
        return kUsageStatus;
    }
    const std::vector<files::NamedFile> outputs = Outputs(o);
    // Runs before any output is opened, so a refused line leaves existing files alone. "--shot
    // 5:a.png --last-shot a.png" is refused here, as both name one file.
    if (const files::Clash clash = files::FindClash(outputs, {}); clash.output) {
        std::fprintf(stderr, "qv7inv-headless: %s %s and %s %s are one file; nothing was written\n",
                     clash.other->what.c_str(), clash.other->path.c_str(),
                     clash.output->what.c_str(), clash.output->path.c_str());
        return kUsageStatus;
    }
    o.programArgs = read.rest;
    // No exit status is negative here, so main can take any result of 0 or more as the end of the
    // run.
    return -1;
}

}  // namespace headless
