// The program's entry, all that a host needs to run it: call it once, on the thread that
// answers the platform seam, after the machine is installed.
#pragma once

namespace qv7 {

// Takes the argument count and vector and reads neither; returns the process status.
int main(int argc, char** argv);

}  // namespace qv7
