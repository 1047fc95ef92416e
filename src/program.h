// The program's entry, all that a host needs to run it: call it on the thread that answers the
// platform seam, after the machine is installed; once a process, or again after ResetProgram.
#pragma once

namespace qv7 {

// The program's exit statuses, the value of main and of every Exit it makes.
enum ExitStatus : int {
    kStatusNormal = 0,          // ended by Esc, or no archive to show
    kStatusNoDisplayMode = 1,   // no 640x480x256 mode with a linear frame buffer
    kStatusFontBuffer = 2,      // "Couldn't load font!"
    kStatusNoMemory1 = 3,       // "Not enough memory (1)": the title picture's buffer
    kStatusNoMemory2 = 4,       // "Not enough memory (2)": a frame buffer
    kStatusNoMemory3 = 5,       // "Not enough memory (3)": the info text's bitmap
    kStatusNoMemory4 = 6,       // "Not enough memory (4)": the background picture's buffer
    kStatusDamagedArchive = 7,  // a block of the archive cut short
    kStatusFirstError = kStatusNoDisplayMode,
    kStatusLastError = kStatusDamagedArchive,
};

// Takes the argument count and vector and reads neither; returns the process status.
int main(int argc, char** argv);

// Puts every global of the program back as a fresh process has it, so that a runner can run
// main again in the same process on a new machine. What the last run held is forgotten, not
// released: its machine took it along.
void ResetProgram();

}  // namespace qv7
