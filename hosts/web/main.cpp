// qv7inv-web: the invitation in a web page. The program runs on the emulated PC on the page's
// thread; the web host shows its picture in the canvas, takes the page's keys and paces it by
// the page's clock. The page gives the data files (web_file), which the machine holds in
// memory as its drive, the option --memory MB (the PC's extended memory) and, for its test mode,
// --test, --keys SCRIPT (a key script) and --hold N,... (retraces at which the
// run holds until the page resumes it); --show [--intro SECONDS] [--step SECONDS] types the
// keys of one run of a show (the page starts the next).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "format/data_format.h"
#include "format/laid_letters.h"
#include "hosts/core/host_core.h"
#include "hosts/keyboard/key_script.h"
#include "hosts/keyboard/pc_keys.h"
#include "hosts/options/host_options.h"
#include "hosts/show/show_schedule.h"
#include "hosts/web/web_host.h"
#include "machine/dos_files.h"
#include "shared/command_line/values.h"
#include "shared/encodings/cp437.h"
#include "shared/lines/lines.h"

namespace {

core::HostCore* host = nullptr;  // while the program runs: where the page's keys go
pc::MemoryDrive files;           // what the page gave, where the program's DOS finds its files
char keyCode[32];                // the page writes a KeyboardEvent.code here before calling web_key
char fileName[64];               // the page writes a file's name here before calling web_file

// The page's files are all there when it asks: nothing to wait for.
struct NoWait : pc::FileWait {
    bool LookAgain(const char*, int) override { return false; }
};

std::nullopt_t Fail(const std::string& what) {
    lines::PrintLine(stderr, "qv7inv-web: %s", what.c_str());
    return std::nullopt;
}

// What the page asks of the run.
struct WebOptions {
    web::TestMode test;
    pc::MachineConfig machine;
    std::optional<show::ShowTimes> show;
};

// The page's options, read here rather than through a table of options (shared/command_line):
// its engine would add about 2 KB gzipped to the page's program, more than its size allows, and
// only page.js writes these options, which no help shows. Each value has its one reader.
std::optional<WebOptions> ParseOptions(int argc, char** argv) {
    WebOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--test") {
            o.test.on = true;
            continue;
        }
        if (name == "--show") {
            if (!o.show) o.show.emplace();
            continue;
        }
        if (i + 1 >= argc) return Fail("option " + name + " wants a value");
        const std::string value = argv[++i];
        if (name == "--keys") {
            const keyboard::KeyScript script = keyboard::ParseKeyScript(value);
            o.test.keys.insert(o.test.keys.end(), script.keys.begin(), script.keys.end());
            if (!script.error.empty()) return Fail(script.error);
        } else if (name == "--memory") {
            const options::MemoryOption memory = options::ParseMemoryOption(value);
            if (!memory.error.empty()) return Fail(memory.error);
            o.machine.extendedMegabytes = memory.megabytes;
        } else if (name == "--intro" || name == "--step") {
            const show::SecondsOption seconds = show::ParseSecondsOption(name, value);
            if (!seconds.error.empty()) return Fail(seconds.error);
            if (!o.show) return Fail(name + " goes with --show");
            (name == "--intro" ? o.show->intro : o.show->step) = seconds.seconds;
        } else if (name == "--hold") {
            for (const std::string& entry : command_line::Split(value, ',')) {
                const std::optional<uint64_t> n = command_line::ParseNumber(entry);
                if (!n) return Fail("--hold wants retrace numbers, not '" + entry + "'");
                o.test.holds.push_back(*n);
            }
        } else {
            return Fail("unknown option " + name);
        }
    }
    return o;
}

}  // namespace

extern "C" {

// Where the page writes the code of a pressed key (at most 31 characters and a zero).
EMSCRIPTEN_KEEPALIVE char* web_key_code() {
    return keyCode;
}

// The page's keydown: the key in web_key_code() with keyboard::Modifier flags goes to the BIOS
// buffer (a full buffer drops it). 0 when it is no key of the PC; else 1, or 2 when the page is
// to end the program's sleep now; the page then prevents the key's browser action (scrolling,
// for the program's keys).
EMSCRIPTEN_KEEPALIVE int web_key(unsigned modifiers) {
    keyCode[sizeof keyCode - 1] = 0;
    const std::optional<pc::Keystroke> k = keyboard::KeystrokeOfCode(keyCode, modifiers);
    if (!k) return 0;
    return host && host->Type(*k) ? 2 : 1;
}

// Where the page writes the name of a file it gives (at most 63 characters and a zero).
EMSCRIPTEN_KEEPALIVE char* web_file_name() {
    return fileName;
}

// The page gives the program a file before it starts: `size` bytes named as in web_file_name(),
// which the page writes at the address returned. The program finds it by its DOS name.
EMSCRIPTEN_KEEPALIVE uint8_t* web_file(unsigned size) {
    fileName[sizeof fileName - 1] = 0;
    return files.Add(fileName, size);
}

// The most lines ending in CR LF whose text bitmap the viewer can lay out for a text of
// `textBytes` bytes on a PC of `megabytes` (the default PC's when 0); -1 when not even the
// text's bytes fit.
EMSCRIPTEN_KEEPALIVE double web_most_lines(double textBytes, unsigned megabytes) {
    if (megabytes == 0) megabytes = pc::kDefaultExtendedMegabytes;
    return double(qv7::MostCarriageReturns(uint64_t(textBytes), uint64_t{megabytes} << 20));
}

// The Unicode character of CP437 code `code` (0 to 255).
EMSCRIPTEN_KEEPALIVE int web_cp437(int code) {
    return encodings::kCp437ToUnicode[code & 0xFF];
}

// The Unicode character each code of the info text shows as in the font of the archive the page
// gave (web_file): code page 437's, but for the letters its palette block records laid into codes.
EMSCRIPTEN_KEEPALIVE const uint32_t* web_info_characters() {
    static uint32_t characters[256];
    for (int code = 0; code < 256; ++code) characters[code] = encodings::kCp437ToUnicode[code];
    NoWait wait;
    const std::unique_ptr<qv7::File> archive =
        files.Open(qv7::kArchiveName, pc::Opens::kRegularOnly, wait);
    uint8_t block[qv7::kPaletteBlockBytes];
    if (archive && archive->Seek(qv7::kPaletteBlockOffset, qv7::SeekFrom::kStart) &&
        archive->Read(block, sizeof block) == sizeof block) {
        for (const qv7::LaidLetter& letter : qv7::ReadLaidLetters(block))
            characters[letter.code] = letter.character;
    }
    return characters;
}

}  // extern "C"

// The run ends back here, or (the program's exit, a stop) in the run-time's exit; either way
// the status goes to the page.
int main(int argc, char** argv) {
    std::optional<WebOptions> options = ParseOptions(argc, argv);
    if (!options) return 64;
    const bool test = options->test.on;
    web::PageClock pageClock;
    web::TestClock testClock(std::move(options->test.holds));
    web::CanvasScreen screen(test ? nullptr : &pageClock, test ? &testClock : nullptr);
    core::Settings settings;
    settings.host = "qv7inv-web";
    settings.sleepsPast = !test;
    if (test) {
        settings.script = std::move(options->test.keys);
        settings.maxRetraces = keyboard::kDefaultMaxRetraces;
    }
    settings.show = options->show;
    settings.showKeepsScreen = false;
    settings.clockFromModeSet = false;
    core::HostCore core(test ? static_cast<core::Clock&>(testClock) : pageClock, screen,
                        std::move(settings));
    host = &core;
    const int status = core.Run(std::move(options->machine), files).status;
    host = nullptr;
    // A main that the program's waits put to sleep (ASYNCIFY) returns to nobody: the run-time's
    // exit gives the page the status, as the program's own exit does.
    std::exit(status);
}
