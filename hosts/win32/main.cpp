// qv7inv.exe [FOLDER]: the invitation in a window on Windows, as qv7inv on Linux. The host
// enters FOLDER, then the program runs on the emulated PC on this thread; the Windows host shows
// its picture, feeds it keys and paces it by the real clock. What the run writes goes to the
// console it was started from, or, double-clicked, into a message box at the end.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "hosts/desktop/command_line.h"
#include "hosts/show/show_runs.h"
#include "hosts/show/show_schedule.h"
#include "hosts/win32/streams.h"
#include "hosts/win32/win32_host.h"
#include "src/program.h"

namespace {

// The invitation (or the show) in the folder `line` names; the program's exit comes back here
// as a RunEnded, so that the window is closed and the missing archive reported before the
// process ends.
int Run(desktop::CommandLine& line, char* name) {
    const std::string here = desktop::EnterFolder(line.folder);
    if (here.empty()) return desktop::kNoFolderStatus;
    win32::Win32Host host(GetModuleHandleW(nullptr));
    host.SetFolder(here, desktop::NameOf(here));
    int status = 0;
    if (line.show) {
        show::ShowSchedule schedule(line.times);
        host.StartShow(schedule);
        status = show::RunShow(host, line.machine, [&host] { return !host.Ending(); });
    } else {
        line.machine.endsUnwind = true;
        pc::Machine machine(std::move(line.machine), host);
        pc::Install(&machine);
        char* programArgv[] = {name, nullptr};
        try {
            status = qv7::main(1, programArgv);
        } catch (const pc::RunEnded& end) {
            status = end.status;
        }
        pc::Install(nullptr);
    }
    host.Close();
    desktop::ReportMissingArchive(status, here);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = win32::RunWhereTheOutputIsSeen()) return *status;
    desktop::CommandLine line;
    const int status = desktop::ParseCommandLine(argc, argv, line);
    return status >= 0 ? status : Run(line, argv[0]);
}
