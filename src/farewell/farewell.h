// The organiser's farewell: the lines of "qv7_end.dat", printed when the run ends in place of the
// program's own credit lines.
#pragma once

namespace qv7 {

// Prints the farewell's lines, each followed by "\n\r", and returns true; false, printing
// nothing, when there is no farewell to print: the file is missing, no regular file, empty,
// unreadable, larger than a farewell, or holds control codes other than its line ends.
bool PrintFarewell();

}  // namespace qv7
