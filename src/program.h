// The program's entry, all that a host needs to run it: call it on the thread that answers the
// platform seam, after the machine is installed; once a process, or again after ResetProgram.
#pragma once

#include "src/exit_status.h"

namespace qv7 {

// Takes the argument count and vector and reads neither; returns the process status.
int main(int argc, char** argv);

// Puts every global of the program back as a fresh process has it, so that a runner can run
// main again in the same process on a new machine. What the last run held is forgotten, not
// released: its machine took it along.
void ResetProgram();

}  // namespace qv7
