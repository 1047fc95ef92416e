// The one way the program runs: on a fresh machine, and ended always the same way, by
// unwinding back here (the program's exit and a machine's fault come back as pc::RunEnded), so
// that the host closes what it opened and ends its process by returning from main.
#pragma once

#include <functional>

#include "machine/machine.h"

namespace core {

struct RunEnd {
    int status;  // the program's exit status, or pc::Machine::kFaultStatus
    bool fault;  // the machine stopped the run
};

// What a runner does with the machine: before the program starts, and once it has ended
// (the machine still as the run left it).
struct RunHooks {
    std::function<void(pc::Machine&)> started;
    std::function<void(pc::Machine&)> ended;
};

// Runs the program once, from a fresh start (ResetProgram), on a machine of `config` for `host`
// (DOS's files: those of `drive`, or with none the current directory's). The program's
// standard output is flushed when it has ended.
RunEnd RunProgram(pc::Host& host, pc::MachineConfig config, pc::Drive* drive = nullptr,
                  const RunHooks& hooks = {});

}  // namespace core
