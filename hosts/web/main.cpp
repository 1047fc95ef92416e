// qv7inv-web: the invitation in a web page. The program runs on the emulated PC on the page's
// thread; the web host shows its picture in the canvas, takes the page's keys and paces it by
// the page's clock. The page gives the two data files (web_file), which the machine holds in
// memory as its drive, the option --memory MB (the PC's extended memory) and, for its test mode,
// --test, --keys SCRIPT (the headless host's syntax) and --hold N,... (retraces at which the
// run holds until the page resumes it).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "hosts/keyboard/pc_keys.h"
#include "hosts/web/web_host.h"
#include "shared/encodings/cp437.h"
#include "src/program.h"

namespace {

std::unique_ptr<web::WebHost> host;
std::unique_ptr<pc::Machine> machine;
pc::MemoryDrive files;  // what the page gave, where the program's DOS finds its files
char keyCode[32];       // the page writes a KeyboardEvent.code here before calling web_key
char fileName[64];      // the page writes a file's name here before calling web_file

bool Fail(const std::string& what) {
    std::fprintf(stderr, "qv7inv-web: %s\n", what.c_str());
    return false;
}

bool ParseOptions(int argc, char** argv, web::TestMode& test, pc::MachineConfig& config) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--test") {
            test.on = true;
            continue;
        }
        if (i + 1 >= argc) return Fail("option " + name + " wants a value");
        const std::string value = argv[++i];
        if (name == "--keys") {
            std::string error;
            if (!headless::ParseKeyScript(value, test.keys, error)) return Fail(error);
        } else if (name == "--memory") {
            uint64_t mb = 0;
            if (!headless::ParseNumber(value, mb) || mb < 1 || mb > pc::kMaxExtendedMegabytes)
                return Fail("--memory wants megabytes from 1 to 4095, not '" + value + "'");
            config.extendedMegabytes = uint32_t(mb);
        } else if (name == "--hold") {
            for (const std::string& entry : headless::Split(value, ',')) {
                uint64_t n = 0;
                if (!headless::ParseNumber(entry, n))
                    return Fail("--hold wants retrace numbers, not '" + entry + "'");
                test.holds.push_back(n);
            }
        } else {
            return Fail("unknown option " + name);
        }
    }
    return true;
}

}  // namespace

extern "C" {

// Where the page writes the code of a pressed key (at most 31 characters and a zero).
EMSCRIPTEN_KEEPALIVE char* web_key_code() {
    return keyCode;
}

// The page's keydown: the key in web_key_code() with keyboard::Modifier flags goes to the BIOS
// buffer (a full buffer drops it). 1 when it is a key of the PC, whose browser action the
// page then prevents (scrolling, for the program's keys).
EMSCRIPTEN_KEEPALIVE int web_key(unsigned modifiers) {
    keyCode[sizeof keyCode - 1] = 0;
    pc::Keystroke k;
    if (!keyboard::KeystrokeOfCode(keyCode, modifiers, k)) return 0;
    if (machine) machine->TypeKey(k);
    return 1;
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

// The Unicode character of CP437 code `code` (0 to 255).
EMSCRIPTEN_KEEPALIVE int web_cp437(int code) {
    return encodings::kCp437ToUnicode[code & 0xFF];
}

}  // extern "C"

int main(int argc, char** argv) {
    web::TestMode test;
    pc::MachineConfig config;
    if (!ParseOptions(argc, argv, test, config)) return 64;
    host = std::make_unique<web::WebHost>(std::move(test));
    machine = std::make_unique<pc::Machine>(std::move(config), *host, files);
    pc::Install(machine.get());
    char* programArgv[] = {argv[0], nullptr};
    const int status = qv7::main(1, programArgv);
    std::exit(status);
}
