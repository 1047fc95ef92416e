// The C library's heap over the show's runs: a machine's large blocks (its video memory, the
// program's buffers) are to go back to the system at each run's end, so that the heap does not
// grow from run to run. One source file for each C library.
#pragma once

namespace core {

// Makes the C library give large blocks back to the system when they are freed.
void GiveLargeBlocksBack();

}  // namespace core
