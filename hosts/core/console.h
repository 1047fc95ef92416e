// Where the program's console output (its standard output, the DOS text screen) reaches the
// host's standard output: the one place for any conversion of it on the way.
#pragma once

#include <string>

#include "machine/dos_files.h"

namespace core {

// Readies standard output for a run of the program on `drive`, once a process: written as the
// program writes it, like the DOS console, so that a log or standard error sent to the same
// place reads in the order things happened. On a terminal the output is converted to the
// terminal's character set, with the letters the drive's archive records laid into codes, and
// no control code but CR, LF and tab reaches it; to a file or pipe it goes as it is.
void OpenConsole(pc::Drive& drive);
// What a run wrote is out, so that each run's ending is seen as it ends.
void FlushConsole();

// The program's console bytes `bytes` as UTF-8, with the letters the archive of `drive` records
// laid into codes, for a host that shows the output as Unicode (a message box).
std::string ConsoleUtf8(const std::string& bytes, pc::Drive& drive);

}  // namespace core
