// The program's one run function.
#include "hosts/core/run.h"

#include <optional>

#include "hosts/core/console.h"
#include "src/program.h"

namespace core {

RunEnd RunProgram(pc::Host& host, pc::MachineConfig config, pc::Drive* drive,
                  const RunHooks& hooks) {
    config.endsUnwind = true;
    OpenConsole();
    std::optional<pc::Machine> made;
    if (drive)
        made.emplace(std::move(config), host, *drive);
    else
        made.emplace(std::move(config), host);
    pc::Machine& machine = *made;
    pc::Install(&machine);
    qv7::ResetProgram();
    if (hooks.started) hooks.started(machine);
    RunEnd end{0, false};
    try {
        char name[] = "qv7inv";
        char* argv[] = {name, nullptr};
        end.status = qv7::main(1, argv);
    } catch (const pc::RunEnded& ended) {
        end = {ended.status, ended.fault};
    }
    if (hooks.ended) hooks.ended(machine);
    pc::Install(nullptr);
    FlushConsole();
    return end;
}

}  // namespace core
