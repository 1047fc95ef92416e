// The program's exit statuses: what every subsystem that ends the run exits with, and what the
// hosts tell apart.
#pragma once

namespace qv7 {

// The value of main and of every Exit the program makes.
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

}  // namespace qv7
