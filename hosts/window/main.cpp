// qv7inv [--show [--intro SECONDS] [--step SECONDS]] [FOLDER]: the invitation in a window. The host
// enters FOLDER, then the program runs on the emulated PC on this thread, reading its two data
// files from there and no arguments; the window host shows its picture, feeds it keys and paces it
// by the real clock. Without any display it says so in one line and ends with status 69. A show
// runs it again and again with nobody at the keyboard, each run on a fresh PC.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "format/data_format.h"
#include "hosts/options/option_values.h"
#include "hosts/show/show_runs.h"
#include "hosts/show/show_schedule.h"
#include "hosts/window/trace.h"
#include "hosts/window/window_host.h"
#include "machine/dos_files.h"
#include "shared/version/version.h"
#include "src/program.h"

namespace {

constexpr int kUsageStatus = 64;     // EX_USAGE
constexpr int kNoFolderStatus = 66;  // EX_NOINPUT

// Printed with the program's statuses: normal, first and last error.
constexpr const char* kHelp =
    "Usage: qv7inv [--memory MB] [--show [--intro SECONDS] [--step SECONDS]] [FOLDER]\n"
    "Shows the demo-party invitation in FOLDER (the current folder when none is given) in a\n"
    "window, the program running on its own emulated PC. It reads qv7_inv.dat (the archive of\n"
    "pictures, frames and font), qv7_inf.dat (the info text) and, if there, qv7_end.dat (the\n"
    "farewell printed at the end) from FOLDER, their names in any case, as on DOS. Without\n"
    "the archive it ends at once and says where it looked.\n"
    "\n"
    "The invitation's keys: any key ends the intro; Up, Down, PgUp and PgDn scroll the info\n"
    "text; Esc ends it.\n"
    "The window's own keys, which the invitation never sees:\n"
    "  F11, Alt+Enter  fullscreen on or off\n"
    "  Pause           freeze the invitation, its clock and its picture; Pause again goes on\n"
    "  Ctrl+F5         write the picture, 640x480, into FOLDER as qv7inv-NNN.png\n"
    "--memory MB gives the PC MB megabytes of extended memory, where the invitation's heap\n"
    "lives (1 to 4095; 64 when not given).\n"
    "Closing the window or Ctrl-C ends the run through the invitation's own ending; a second\n"
    "Ctrl-C ends it at once (status 130). --version prints the version.\n"
    "\n"
    "--show runs the invitation for a big screen with nobody at the keyboard: fullscreen, no\n"
    "pointer; Space after the intro's SECONDS (--intro, 15 when not given), in the viewer Down\n"
    "every SECONDS (--step, 2.5), the end of the text held 5 seconds, then Esc; and again from\n"
    "the start, for ever. Keys typed meanwhile reach the invitation as usual. Closing the\n"
    "window, Ctrl-C or Ctrl+Q ends the show after the run's own ending; a run that ends with\n"
    "an error ends it with that status.\n"
    "\n"
    "Exit status: the invitation's own (%d when it ended normally or found no archive, %d-%d its\n"
    "errors), 64 a bad command line, 66 a FOLDER that cannot be entered, 69 no display, 74 the\n"
    "display went away during the run.\n";

std::unique_ptr<window::WindowHost> host;
std::unique_ptr<pc::Machine> machine;

// The program may end through exit() anywhere: the window and SDL are taken down here.
void AtExit() {
    if (host) host->Close();
}

// The last part of a folder's path: what the window's title calls the invitation.
std::string NameOf(const std::string& path) {
    const size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return "/";
    const size_t start = path.find_last_of('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1, end - start);
}

std::string CurrentFolder() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

}  // namespace

int main(int argc, char** argv) {
    window::Trace("start");
    const char* folder = nullptr;
    pc::MachineConfig config;
    bool showing = false;
    show::ShowTimes times;
    bool timed = false;  // --intro or --step was given
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf(kHelp, qv7::kStatusNormal, qv7::kStatusFirstError, qv7::kStatusLastError);
            return 0;
        }
        if (a == "--version") {
            version::Print("qv7inv");
            return 0;
        }
        if (a == "--memory") {
            const options::MemoryOption memory =
                options::ParseMemoryOption(i + 1 < argc ? argv[i + 1] : "");
            if (!memory.error.empty()) {
                std::fprintf(stderr, "qv7inv: %s\n", memory.error.c_str());
                return kUsageStatus;
            }
            config.extendedMegabytes = memory.megabytes;
            ++i;
            continue;
        }
        if (a == "--show") {
            showing = true;
            continue;
        }
        if (a == "--intro" || a == "--step") {
            const show::SecondsOption seconds =
                show::ParseSecondsOption(a, i + 1 < argc ? argv[i + 1] : "");
            if (!seconds.error.empty()) {
                std::fprintf(stderr, "qv7inv: %s\n", seconds.error.c_str());
                return kUsageStatus;
            }
            (a == "--intro" ? times.intro : times.step) = seconds.seconds;
            timed = true;
            ++i;
            continue;
        }
        if (a[0] == '-' || folder) {  // a folder named so is reached as ./-name
            std::fprintf(stderr, "qv7inv: %s %s (qv7inv --help says what it takes)\n",
                         folder ? "one folder only, not also" : "no option", argv[i]);
            return kUsageStatus;
        }
        folder = argv[i];
    }
    if (timed && !showing) {
        std::fputs("qv7inv: --intro and --step time a show: they go with --show\n", stderr);
        return kUsageStatus;
    }
    if (folder && chdir(folder) != 0) {
        std::fprintf(stderr, "qv7inv: cannot enter the folder %s: %s\n", folder,
                     std::strerror(errno));
        return kNoFolderStatus;
    }
    const std::string here = CurrentFolder();

    host = std::make_unique<window::WindowHost>();
    host->SetFolder(here, NameOf(here));
    if (!host->OpenDisplay()) {
        std::fputs("qv7inv: no display to open a window on (neither X11 nor Wayland answered)\n",
                   stderr);
        return window::WindowHost::kNoDisplayStatus;
    }
    std::atexit(AtExit);

    int status;
    if (showing) {
        show::ShowSchedule schedule(times);
        host->StartShow(schedule);
        status = show::RunShow(*host, config, [] { return !host->Ending(); });
    } else {
        machine = std::make_unique<pc::Machine>(std::move(config), *host);
        pc::Install(machine.get());
        char* programArgv[] = {argv[0], nullptr};
        status = qv7::main(1, programArgv);
    }
    window::Trace("end", uint64_t(status));
    if (status == qv7::kStatusNormal && pc::FindDosFile(qv7::kArchiveName).empty())
        std::fprintf(stderr, "qv7inv: no %s in %s\n", qv7::kArchiveName, here.c_str());
    std::exit(status);
}
