// qv7inv [--show [--intro SECONDS] [--step SECONDS]] [FOLDER]: the invitation in a window. The host
// enters FOLDER, then the program runs on the emulated PC on this thread, reading its two data
// files from there and no arguments; the window host shows its picture, feeds it keys and paces it
// by the real clock. Without any display it says so in one line and ends with status 69. A show
// runs it again and again with nobody at the keyboard, each run on a fresh PC.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "hosts/desktop/command_line.h"
#include "hosts/show/show_runs.h"
#include "hosts/show/show_schedule.h"
#include "hosts/window/trace.h"
#include "hosts/window/window_host.h"
#include "src/program.h"

namespace {

std::unique_ptr<window::WindowHost> host;
std::unique_ptr<pc::Machine> machine;

// The program may end through exit() anywhere: the window and SDL are taken down here.
void AtExit() {
    if (host) host->Close();
}

}  // namespace

int main(int argc, char** argv) {
    window::Trace("start");
    desktop::CommandLine line;
    if (const int status = desktop::ParseCommandLine(argc, argv, line); status >= 0) return status;
    const std::string here = desktop::EnterFolder(line.folder);
    if (here.empty()) return desktop::kNoFolderStatus;

    host = std::make_unique<window::WindowHost>();
    host->SetFolder(here, desktop::NameOf(here));
    if (!host->OpenDisplay()) {
        std::fputs("qv7inv: no display to open a window on (neither X11 nor Wayland answered)\n",
                   stderr);
        return desktop::kNoDisplayStatus;
    }
    std::atexit(AtExit);

    int status;
    if (line.show) {
        show::ShowSchedule schedule(line.times);
        host->StartShow(schedule);
        status = show::RunShow(*host, line.machine, [] { return !host->Ending(); });
    } else {
        machine = std::make_unique<pc::Machine>(std::move(line.machine), *host);
        pc::Install(machine.get());
        char* programArgv[] = {argv[0], nullptr};
        status = qv7::main(1, programArgv);
    }
    window::Trace("end", uint64_t(status));
    desktop::ReportMissingArchive(status, here);
    std::exit(status);
}
