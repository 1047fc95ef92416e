// Parsing of the headless host's options.
#include "hosts/headless/options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hosts/headless/video_recorder.h"
#include "hosts/options/option_values.h"
#include "machine/memory.h"
#include "shared/version/version.h"

namespace headless {

using options::ParseNumber;
using options::Split;

// A printf format: the ranges and defaults come from where they are kept.
const char* const kUsage =
    "Usage: qv7inv-headless [OPTIONS] [-- PROGRAM-ARGS]\n"
    "Runs the intro on the emulated PC with a virtual clock, in the current folder.\n"
    "  --keys N:KEY,...      type KEY at the start of retrace N (Esc, Up, Down, PgUp, PgDn,\n"
    "                        Home, End, Enter, Space, F1-F12, a letter or digit, or 0xNN)\n"
    "  --dump N:FILE         at retrace N write the 307,200 visible bytes and the 768 DAC bytes\n"
    "  --last-dump FILE      the same for the last picture shown before text mode returned\n"
    "  --shot N:FILE.png     at retrace N write the picture as PNG\n"
    "  --last-shot FILE.png  the last picture shown before text mode returned, as PNG\n"
    "  --record FILE.gif     the whole run as an animated GIF, one frame per change\n"
    "  --record FILE.mp4     the whole run as a video, H.264 in MP4 (or VP9 for FILE.webm):\n"
    "                        one frame per retrace at 60000/1001 a second, scaled 2x (1280x960);\n"
    "                        --record may be given several times\n"
    "  --record-threads N    threads of each video encoder (1 to %d; %d for MP4, %d for WebM)\n"
    "  --vbe KIND            standard, none, nolfb, no640, nomap, or modes=HEX:WxHxBPP[:nolfb]\n"
    "                        [:noinfo][:planes=N],... (a mode list of your own; empty: none)\n"
    "  --refuse-alloc N      refuse the program's N-th heap request\n"
    "  --heap BYTES          the program may hold at most BYTES of heap at once\n"
    "  --memory MB           the PC's extended memory, where the heap lives (1 to %u, %u)\n"
    "  --max-retraces N      stop a run still going at retrace N with status %d (%llu)\n"
    "  --log FILE            write the machine's log\n"
    "  --version             print the version\n"
    "Retrace 0 is the moment the graphics mode is set. Every file is written beside its name\n"
    "and renamed into place once complete; one that cannot be written (a full disk) is told\n"
    "with the system's reason, nothing of it is left, and the run ends with status 73. No\n"
    "output may be one of the program's data files (in any case of its name, or through a\n"
    "link): that is refused before the run, status 64. Ctrl-C, SIGTERM or SIGHUP stop the run\n"
    "at the next retrace, complete the recordings and end by the signal; a second one ends\n"
    "at once and removes what is not complete.\n";

namespace {

// The constant false lets callers print the message and fail in one expression, as in "ok =
// Fail(...)".
bool Fail(const std::string& what) {
    std::fprintf(stderr, "qv7inv-headless: %s\n", what.c_str());
    return false;
}

// N:FILE; none, with the option's message on stderr, for anything else.
std::optional<ScheduledFile> ParseScheduledFile(const std::string& option,
                                                const std::string& value) {
    // The first colon separates, so the file name may itself contain colons: "120:out.bin" gives
    // retrace 120 and "out.bin".
    const size_t colon = value.find(':');
    const std::optional<uint64_t> n =
        colon == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, colon));
    // Without a colon n is empty, so the second test is not reached with npos. It refuses an empty
    // file name: in "120:" the colon is at 3 and the size is 4.
    if (!n || colon + 1 == value.size()) {
        Fail(option + " wants N:FILE, not '" + value + "'");
        return std::nullopt;
    }
    return ScheduledFile{*n, value.substr(colon + 1)};
}

// One mode of a "modes=" list: HEX:WxHxBPP followed by flags.
std::optional<pc::VbeMode> ParseMode(const std::string& entry) {
    // For example "101:640x480x8:nolfb" becomes mode 0x101, 640 by 480 at 8 bits, without a linear
    // frame buffer. Nothing is printed here; ParseVbe names the bad entry.
    const std::vector<std::string> fields = Split(entry, ':');
    if (fields.size() < 2) return std::nullopt;
    char* end = nullptr;
    const unsigned long number = std::strtoul(fields[0].c_str(), &end, 16);
    // strtoul reads an empty text as 0 with end at the terminator, so emptiness needs its own
    // test. The range is checked before the number is narrowed to 16 bits.
    if (fields[0].empty() || *end || number > 0xFFFF) return std::nullopt;
    unsigned w = 0, h = 0, bpp = 0;
    char tail = 0;
    // The extra %c catches trailing text: "640x480x8" converts three items, "640x480x8z" four and
    // "640x480" two, and only three is accepted.
    if (std::sscanf(fields[1].c_str(), "%ux%ux%u%c", &w, &h, &bpp, &tail) != 3) return std::nullopt;
    // These limits keep the casts below from cutting off high bits.
    if (w > 0xFFFF || h > 0xFFFF || bpp > 32) return std::nullopt;
    pc::VbeMode mode;
    mode.number = uint16_t(number);
    mode.width = uint16_t(w);
    mode.height = uint16_t(h);
    mode.bitsPerPixel = uint8_t(bpp);
    // Flags may come in any order, and one unknown flag refuses the whole mode.
    for (size_t i = 2; i < fields.size(); ++i) {
        unsigned planes = 0;
        if (fields[i] == "nolfb") {
            mode.linear = false;
        } else if (fields[i] == "noinfo") {
            // One conversion means a number with nothing after it; "planes=4x" would convert two.
            // The limit keeps the value within its byte.
            mode.answers = false;
        } else if (std::sscanf(fields[i].c_str(), "planes=%u%c", &planes, &tail) == 1 &&
                   planes <= 0xFF) {
            mode.planes = uint8_t(planes);
        } else {
            return std::nullopt;
        }
    }
    return mode;
}

// Edits the given config in place, so several --vbe options add up in the order given: "nolfb" and
// then "no640" applies both. "standard" changes nothing, and so does not undo an earlier kind.
bool ParseVbe(const std::string& kind, pc::MachineConfig& config) {
    if (kind == "standard") return true;
    if (kind == "none") {
        config.vbePresent = false;
    } else if (kind == "nolfb") {
        // This reaches only the modes listed at this moment. A later "modes=" replaces the list,
        // and its entries carry their own flags.
        for (pc::VbeMode& m : config.modes) m.linear = false;
    } else if (kind == "no640") {
        // Only the 8-bit mode of the visible size goes; the same size at other depths stays.
        std::erase_if(config.modes, [](const pc::VbeMode& m) {
            return m.width == pc::kVisibleWidth && m.height == pc::kVisibleHeight &&
                   m.bitsPerPixel == 8;
        });
    } else if (kind == "nomap") {
        config.mappingFails = true;
    } else if (kind.rfind("modes=", 0) == 0) {
        // The default modes are dropped first, so the list given is complete in itself. An empty
        // list returns with no modes while vbePresent keeps its value, which differs from "none".
        config.modes.clear();
        const std::string list = kind.substr(6);
        if (list.empty()) return true;
        for (const std::string& entry : Split(list, ',')) {
            // Modes pushed before a bad entry stay in config, but ParseOptions then returns no
            // options at all.
            const std::optional<pc::VbeMode> mode = ParseMode(entry);
            if (!mode) return Fail("--vbe modes: bad entry '" + entry + "'");
            config.modes.push_back(*mode);
        }
    } else {
        return Fail("--vbe: unknown kind '" + kind + "'");
    }
    return true;
}

}  // namespace

// Walks argv once, taking a name and then its value, except for "--", help and version. --keys,
// --dump, --shot and --record collect what repeated uses give, while for the file names and
// numbers held in a single field the last use wins. The first error ends the parse.
std::optional<Options> ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Checked before the other names, so what follows goes to the program unread, even if it
        // looks like an option of the host. With nothing after "--" the range is empty.
        if (name == "--") {
            o.programArgs.assign(argv + i + 1, argv + argc);
            return o;
        }
        if (name == "--help" || name == "-h") {
            // The arguments must keep the order and types of the conversions in kUsage. The cast
            // is there because uint64_t is not unsigned long long on every platform.
            std::printf(kUsage, kMaxRecordThreads, kMp4Threads, kWebmThreads,
                        pc::kMaxExtendedMegabytes, pc::kDefaultExtendedMegabytes,
                        keyboard::kStoppedStatus,
                        (unsigned long long)keyboard::kDefaultMaxRetraces);
            std::exit(0);
        }
        if (name == "--version") {
            version::Print("qv7inv-headless");
            std::exit(0);
        }
        // This must come before argv[++i], which would otherwise step past the last argument.
        if (i + 1 >= argc) {
            Fail("option " + name + " wants a value (--help lists them)");
            return std::nullopt;
        }
        const std::string value = argv[++i];
        bool ok = true;
        if (name == "--keys") {
            const keyboard::KeyScript script = keyboard::ParseKeyScript(value);
            // Keys from repeated --keys options are joined in command line order. If the script
            // has an error, what was inserted is discarded with o.
            o.keys.insert(o.keys.end(), script.keys.begin(), script.keys.end());
            if (!script.error.empty()) ok = Fail(script.error);
        } else if (name == "--dump" || name == "--shot") {
            const std::optional<ScheduledFile> file = ParseScheduledFile(name, value);
            // The conditional yields a reference to one of the two lists, so the file is added to
            // the list itself and not to a copy.
            if (file) (name == "--dump" ? o.dumps : o.shots).push_back(*file);
            ok = file.has_value();
        } else if (name == "--last-dump") {
            o.lastDump = value;
        } else if (name == "--last-shot") {
            o.lastShot = value;
        } else if (name == "--record") {
            // The extension runs from the last dot, so "a.b.mp4" gives ".mp4". The comparison is
            // exact: "run.GIF" is refused, as is a name without a dot.
            const size_t dot = value.rfind('.');
            const std::string ext = dot == std::string::npos ? "" : value.substr(dot);
            if (ext == ".gif" || ext == ".mp4" || ext == ".webm") {
                o.records.push_back(value);
            } else {
                ok = Fail("--record wants a file ending in .gif, .mp4 or .webm, not '" + value +
                          "'");
            }
        } else if (name == "--record-threads") {
            const std::optional<uint64_t> n = ParseNumber(value);
            // Compared in 64 bits before the cast, so a huge number cannot wrap into the range. 0
            // cannot be asked for; it is the default that leaves the count to each format.
            if (n && *n >= 1 && *n <= uint64_t(kMaxRecordThreads)) {
                o.recordThreads = int(*n);
            } else {
                ok = Fail("--record-threads wants a number from 1 to " +
                          std::to_string(kMaxRecordThreads) + ", not '" + value + "'");
            }
        } else if (name == "--log") {
            o.log = value;
        } else if (name == "--vbe") {
            ok = ParseVbe(value, o.machine);
        } else if (name == "--memory") {
            const options::MemoryOption memory = options::ParseMemoryOption(value);
            if (memory.error.empty()) {
                o.machine.extendedMegabytes = memory.megabytes;
            } else {
                ok = Fail(memory.error);
            }
        } else if (name == "--refuse-alloc" || name == "--heap" || name == "--max-retraces") {
            // These three share the number check, and the branches below only choose the field.
            const std::optional<uint64_t> n = ParseNumber(value);
            if (!n) {
                ok = Fail(name + " wants a number, not '" + value + "'");
            } else if (name == "--refuse-alloc") {
                o.machine.refuseAlloc = *n;
            } else if (name == "--heap") {
                o.machine.heapLimit = *n;
            } else {
                o.maxRetraces = *n;
            }
        } else {
            ok = Fail("unknown option " + name + " (--help lists them)");
        }
        // The branch that failed has already printed its message, so nothing is added here.
        if (!ok) return std::nullopt;
    }
    return o;
}

}  // namespace headless
