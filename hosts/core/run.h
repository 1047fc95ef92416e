// The one way the program runs: on a fresh machine, and ended always the same way, back here
// (the program's exit and a machine's fault unwind to the run function), so that the host closes
// what it opened and ends its process by returning from main. (On the page, which catches
// nothing, they end the run-time through its exit, which unwinds to the page.)
#pragma once

#include "machine/machine.h"

namespace core {

struct RunEnd {
    int status;  // the program's exit status, or pc::Machine::kFaultStatus
    bool fault;  // the machine stopped the run
};

// What a runner does with the machine: before the program starts, and once it has ended (the
// machine still as the run left it).
class RunWatch {
  public:
    virtual void Started(pc::Machine&) {}
    virtual void Ended(pc::Machine&) {}

  protected:
    ~RunWatch() = default;
};

// Runs the program once, from a fresh start (ResetProgram), on a machine of `config` for `host`
// whose DOS's files are the current directory's, or those of `drive`. The program's standard
// output is flushed when it has ended.
RunEnd RunProgram(pc::Host& host, pc::MachineConfig config, RunWatch* watch = nullptr);
RunEnd RunProgram(pc::Host& host, pc::MachineConfig config, pc::Drive& drive,
                  RunWatch* watch = nullptr);

}  // namespace core
