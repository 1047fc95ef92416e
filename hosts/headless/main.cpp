// qv7inv-headless: runs the program on the emulated PC without a display. Standard output and
// the exit status are the program's own.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "hosts/headless/headless_host.h"
#include "src/program.h"

namespace {

headless::Options options;
std::unique_ptr<headless::HeadlessHost> host;
std::unique_ptr<pc::Machine> machine;
FILE* logFile = nullptr;

// The program ends through exit() wherever it stops: the machine's log and the recording are
// completed here.
void AtExit() {
    if (host) host->Finish();
    if (machine) machine->LogSummary();
    if (logFile) std::fclose(logFile);
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<headless::Options> parsed = headless::ParseOptions(argc, argv);
    if (!parsed) return 64;
    options = std::move(*parsed);
    if (!options.log.empty()) {
        logFile = std::fopen(options.log.c_str(), "w");
        if (!logFile) {
            std::perror(("qv7inv-headless: " + options.log).c_str());
            return 64;
        }
        std::setvbuf(logFile, nullptr, _IOLBF, 1 << 16);
        options.machine.log = logFile;
    }
    host = std::make_unique<headless::HeadlessHost>(options);
    machine = std::make_unique<pc::Machine>(options.machine, *host);
    pc::Install(machine.get());
    std::atexit(AtExit);
    // Like the DOS console, standard output is written as the program writes it, so a log sent
    // to the same place reads in the order things happened.
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    std::vector<char*> programArgv{argv[0]};
    for (std::string& a : options.programArgs) programArgv.push_back(a.data());
    programArgv.push_back(nullptr);
    const int status = qv7::main(int(programArgv.size() - 1), programArgv.data());
    std::exit(status);
}
