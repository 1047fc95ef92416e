// Where the program's console output (its standard output, the DOS text screen) reaches the
// host's standard output: the one place for any conversion of it on the way.
#pragma once

namespace core {

// Readies standard output for the program, once a process: written as the program writes it,
// like the DOS console, so that a log or standard error sent to the same place reads in the
// order things happened.
void OpenConsole();
// What a run wrote is out, so that each run's ending is seen as it ends.
void FlushConsole();

}  // namespace core
