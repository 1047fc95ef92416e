// The program's one run function.
#include "hosts/core/run.h"

#include "hosts/core/console.h"
#include "src/program.h"

#ifdef __EMSCRIPTEN__
#include <csetjmp>
#endif

namespace core {

namespace {

#ifdef __EMSCRIPTEN__
// On the page nothing is caught (the C++ run-time's catching would be a quarter of its program):
// the run's end jumps back to the run function instead of being thrown.
struct JumpBack final : pc::RunEnder {
    std::jmp_buf back;
    pc::RunEnded ended{0, false};
    void End(const pc::RunEnded& end) override {
        ended = end;
        std::longjmp(back, 1);
    }
};
#endif

// How the run ends back in RunOn: set in the machine's config before the machine is made.
struct Ending {
    explicit Ending(pc::MachineConfig& config) {
#ifdef __EMSCRIPTEN__
        config.ender = &jump;
#else
        config.endsUnwind = true;
#endif
    }
#ifdef __EMSCRIPTEN__
    JumpBack jump;
#endif
};

RunEnd RunOn(pc::Machine& machine, Ending& ending, RunWatch* watch) {
    RunEnd end{0, false};
    pc::Install(&machine);
    qv7::ResetProgram();
    if (watch) watch->Started(machine);
    char name[] = "qv7inv";
    char* argv[] = {name, nullptr};
#ifdef __EMSCRIPTEN__
    if (setjmp(ending.jump.back) == 0)
        end.status = qv7::main(1, argv);
    else
        end = {ending.jump.ended.status, ending.jump.ended.fault};
#else
    (void)ending;
    try {
        end.status = qv7::main(1, argv);
    } catch (const pc::RunEnded& e) {
        end = {e.status, e.fault};
    }
#endif
    if (watch) watch->Ended(machine);
    pc::Install(nullptr);
    FlushConsole();
    return end;
}

}  // namespace

RunEnd RunProgram(pc::Host& host, pc::MachineConfig config, RunWatch* watch) {
    OpenConsole(pc::CurrentDirectory());
    Ending ending(config);
    pc::Machine machine(std::move(config), host);
    return RunOn(machine, ending, watch);
}

RunEnd RunProgram(pc::Host& host, pc::MachineConfig config, pc::Drive& drive, RunWatch* watch) {
    OpenConsole(drive);
    Ending ending(config);
    pc::Machine machine(std::move(config), host, drive);
    return RunOn(machine, ending, watch);
}

}  // namespace core
