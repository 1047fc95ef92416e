// The program's one run function.
#include "hosts/core/run.h"

#include <cstdio>

#include "hosts/core/console.h"
#include "src/program.h"

namespace core {

namespace {

// The program's ends unwind back here. The page's program catches nothing (the C++ run-time's
// catching, or a jump back, would be a tenth of it): there they end the run-time through its
// exit, which unwinds the page's stack to the page that called main, and gives it the status.
void EndsComeBack(pc::MachineConfig& config) {
#ifdef __EMSCRIPTEN__
    (void)config;
#else
    config.endsUnwind = true;
#endif
}

// The program's console is the host's standard output; the page takes the program's writes
// itself (web_host.cpp) and shows them as the text screen does, so that its program has none of
// the terminal's conversion.
void OpenConsoleOn(pc::Drive& drive) {
#ifdef __EMSCRIPTEN__
    (void)drive;
#else
    OpenConsole(drive);
#endif
}

void FlushConsoleOut() {
#ifdef __EMSCRIPTEN__
    std::fflush(stdout);
#else
    FlushConsole();
#endif
}

RunEnd RunOn(pc::Machine& machine, RunWatch* watch) {
    RunEnd end{0, false};
    pc::Install(&machine);
    qv7::ResetProgram();
    if (watch) watch->Started(machine);
    char name[] = "qv7inv";
    char* argv[] = {name, nullptr};
#ifdef __EMSCRIPTEN__
    end.status = qv7::main(1, argv);
#else
    try {
        end.status = qv7::main(1, argv);
    } catch (const pc::RunEnded& e) {
        end = {e.status, e.fault};
    }
#endif
    if (watch) watch->Ended(machine);
    pc::Install(nullptr);
    FlushConsoleOut();
    return end;
}

}  // namespace

RunEnd RunProgram(pc::Host& host, pc::MachineConfig config, RunWatch* watch) {
    OpenConsoleOn(pc::CurrentDirectory());
    EndsComeBack(config);
    pc::Machine machine(std::move(config), host);
    return RunOn(machine, watch);
}

RunEnd RunProgram(pc::Host& host, pc::MachineConfig config, pc::Drive& drive, RunWatch* watch) {
    OpenConsoleOn(drive);
    EndsComeBack(config);
    pc::Machine machine(std::move(config), host, drive);
    return RunOn(machine, watch);
}

}  // namespace core
