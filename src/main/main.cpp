// The program's entry point: display mode, archive, font and buffers, the two phases, teardown
// and the credit lines (or the organiser's farewell); and the reset of every subsystem's state
// for a runner that runs it again.
#include <cstdio>

#include "format/data_format.h"
#include "seam/platform.h"
#include "src/archive/archive.h"
#include "src/farewell/farewell.h"
#include "src/image/pictures.h"
#include "src/info/info.h"
#include "src/intro/intro.h"
#include "src/program.h"
#include "src/text/font.h"
#include "src/video/display.h"

namespace qv7 {

namespace {

// Writes a fixed message to standard output and ends the program with `status`.
[[noreturn]] void Fail(const char* message, ExitStatus status) {
    std::fputs(message, stdout);
    Exit(status);
}

}  // namespace

int main(int, char**) {
    StartGraphics();

    archive = FileOpen(kArchiveName);
    if (!archive) {
        EndGraphics();
        return kStatusNormal;
    }

    if (!LoadFont()) {
        EndGraphics();
        Fail("ERROR : Couldn't load font!\n\r", kStatusFontBuffer);
    }

    workBuf = static_cast<uint8_t*>(MemAlloc(kPictureBufferBytes));
    if (!workBuf) {
        EndGraphics();
        FreeFont();
        Fail("ERROR : Not enough memory (1)...\n\r", kStatusNoMemory1);
    }
    backBuf = static_cast<uint8_t*>(MemAlloc(kPictureBufferBytes));
    if (!backBuf) {
        MemFree(workBuf);
        EndGraphics();
        FreeFont();
        Fail("ERROR : Not enough memory (4)...\n\r", kStatusNoMemory4);
    }

    PlayIntro();
    ShowInfo();

    EndGraphics();
    FreeFont();
    MemFree(workBuf);
    MemFree(backBuf);
    FileClose(archive);
    if (!PrintFarewell()) {
        std::fputs("Code&Gfx by VRENK/Qmt\n\r", stdout);
        std::fputs("See ya at Thursday 27th of june...\n\r", stdout);
    }
    return kStatusNormal;
}

// Each subsystem resets the globals it defines, beside them; a new global joins its own.
void ResetProgram() {
    ResetDisplay();
    ResetArchive();
    ResetFont();
    ResetPictures();
    ResetIntro();
    ResetInfo();
}

}  // namespace qv7
