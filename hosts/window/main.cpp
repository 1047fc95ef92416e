// qv7inv [--show [--intro SECONDS] [--step SECONDS]] [FOLDER]: the invitation in a window. The host
// enters FOLDER, then the program runs on the emulated PC on this thread, reading its two data
// files from there and no arguments; the window host shows its picture, feeds it keys and paces it
// by the real clock. Without any display it says so in one line and ends with status 69. A show
// runs it again and again with nobody at the keyboard, each run on a fresh PC.
#include <cstdio>
#include <string>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/system.h"
#include "hosts/desktop/window_run.h"
#include "hosts/window/trace.h"
#include "hosts/window/window_screen.h"

int main(int argc, char** argv) {
    window::Trace("start");
    desktop::CommandLine line;
    if (const int status = desktop::ParseCommandLine(argc, argv, line); status >= 0) return status;
    const std::string here = desktop::EnterFolder(line.folder);
    if (here.empty()) return desktop::kNoFolderStatus;

    desktop::CatchInterrupt();
    window::WindowScreen screen;
    if (!screen.OpenDisplay()) {
        std::fputs("qv7inv: no display to open a window on (neither X11 nor Wayland answered)\n",
                   stderr);
        return desktop::kNoDisplayStatus;
    }
    const int status = desktop::RunInWindow(screen, line, here);
    screen.Shutdown();
    window::Trace("end", uint64_t(status));
    desktop::ReportMissingArchive(status, here);
    return status;
}
