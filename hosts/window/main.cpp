// qv7inv [--show [--intro SECONDS] [--step SECONDS]] [FOLDER]: the invitation in a window. The host
// enters FOLDER, then the program runs on the emulated PC on this thread, reading its two data
// files from there and no arguments; the window host shows its picture, feeds it keys and paces it
// by the real clock. Without any display it says so in one line and ends with status 69. A show
// runs it again and again with nobody at the keyboard, each run on a fresh PC.
#include <cstdio>
#include <string>
#include <utility>

#include "hosts/core/host_core.h"
#include "hosts/desktop/command_line.h"
#include "hosts/desktop/monotonic_clock.h"
#include "hosts/desktop/party_title.h"
#include "hosts/window/trace.h"
#include "hosts/window/window_screen.h"

int main(int argc, char** argv) {
    window::Trace("start");
    desktop::CommandLine line;
    if (const int status = desktop::ParseCommandLine(argc, argv, line); status >= 0) return status;
    const std::string here = desktop::EnterFolder(line.folder);
    if (here.empty()) return desktop::kNoFolderStatus;

    desktop::MonotonicClock clock;
    desktop::CatchInterrupt();
    window::WindowScreen screen;
    screen.SetFolder(here);
    if (!screen.OpenDisplay()) {
        std::fputs("qv7inv: no display to open a window on (neither X11 nor Wayland answered)\n",
                   stderr);
        return desktop::kNoDisplayStatus;
    }
    core::Settings settings;
    settings.sleepsPast = true;
    settings.folder = desktop::NameOf(here);
    settings.partyTitle = desktop::ReadPartyTitle();
    core::HostCore host(clock, screen, std::move(settings));
    screen.Attach(host);
    const int status = line.show ? host.RunShow(line.times, line.machine)
                                 : host.Run(std::move(line.machine)).status;
    screen.Shutdown();
    window::Trace("end", uint64_t(status));
    desktop::ReportMissingArchive(status, here);
    return status;
}
