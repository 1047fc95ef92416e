// qv7inv.exe [FOLDER]: the invitation in a window on Windows, as qv7inv on Linux. The host
// enters FOLDER, then the program runs on the emulated PC on this thread; the Windows host shows
// its picture, feeds it keys and paces it by the real clock. What the run writes goes to the
// console it was started from, or, double-clicked, into a message box at the end.
#include <windows.h>

#include <optional>
#include <string>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/system.h"
#include "hosts/desktop/window_run.h"
#include "hosts/win32/streams.h"
#include "hosts/win32/win32_screen.h"

namespace {

// The invitation (or the show) in the folder `line` names, run by the host core; the window is
// closed and the missing archive reported before the process ends.
int Run(desktop::CommandLine& line) {
    const std::string here = desktop::EnterFolder(line.folder);
    if (here.empty()) return desktop::kNoFolderStatus;
    win32::Win32Screen screen(GetModuleHandleW(nullptr));
    desktop::CatchInterrupt();
    const int status = desktop::RunInWindow(screen, line, here);
    screen.CloseWindow();
    desktop::ReportMissingArchive(status, here);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> status = win32::RunWhereTheOutputIsSeen()) return *status;
    desktop::CommandLine line;
    const int status = desktop::ParseCommandLine(argc, argv, line);
    return status >= 0 ? status : Run(line);
}
