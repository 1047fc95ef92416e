// qv7inv's options and folder.
#include "hosts/desktop/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/data_format.h"
#include "hosts/desktop/system.h"
#include "hosts/options/option_values.h"
#include "machine/dos_files.h"
#include "machine/memory.h"
#include "shared/version/version.h"
#include "src/program.h"

namespace desktop {

namespace {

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
    "lives (1 to %u; %u when not given).\n"
    "Closing the window or Ctrl-C ends the run through the invitation's own ending; a second\n"
    "Ctrl-C ends it at once (status %d). --version prints the version.\n"
    "\n"
    "--show runs the invitation for a big screen with nobody at the keyboard: fullscreen, no\n"
    "pointer; Space after the intro's SECONDS (--intro, 15 when not given), in the viewer Down\n"
    "every SECONDS (--step, 2.5), the end of the text held 5 seconds, then Esc; and again from\n"
    "the start, for ever. Keys typed meanwhile reach the invitation as usual. Closing the\n"
    "window, Ctrl-C or Ctrl+Q ends the show after the run's own ending; a run that ends with\n"
    "an error ends it with that status.\n"
    "\n"
    "Exit status: the invitation's own (%d when it ended normally or found no archive, %d-%d its\n"
    "errors), %d a bad command line, %d a FOLDER that cannot be entered, %d no display, %d the\n"
    "display went away during the run.\n";

}  // namespace

// Goes through the arguments once, left to right, and returns at the first that settles the
// outcome, so a --help after an unknown option is not reached and `line` may be partly filled when
// the result is not -1. line.folder points into argv, which must outlive it.
int ParseCommandLine(int argc, char** argv, CommandLine& line) {
    bool timed = false;  // --intro or --step was given
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            // The arguments follow the order of the conversions in kHelp, two %u for megabytes and
            // then %d for the statuses, so a change to either has to be matched in the other.
            std::printf(kHelp, pc::kMaxExtendedMegabytes, pc::kDefaultExtendedMegabytes,
                        kInterruptedStatus, qv7::kStatusNormal, qv7::kStatusFirstError,
                        qv7::kStatusLastError, kUsageStatus, kNoFolderStatus, kNoDisplayStatus,
                        kDisplayLostStatus);
            return 0;
        }
        if (a == "--version") {
            version::Print("qv7inv");
            return 0;
        }
        if (a == "--memory") {
            // When --memory comes last, the parser gets an empty string, since argv[argc] is a
            // null pointer.
            const options::MemoryOption memory =
                options::ParseMemoryOption(i + 1 < argc ? argv[i + 1] : "");
            if (!memory.error.empty()) {
                std::fprintf(stderr, "qv7inv: %s\n", memory.error.c_str());
                return kUsageStatus;
            }
            line.machine.extendedMegabytes = memory.megabytes;
            // Steps over the value, which would otherwise be read as the folder: in `--memory 16
            // demo` i goes from 1 to 2 here, and the loop goes on to demo at 3.
            ++i;
            continue;
        }
        if (a == "--show") {
            line.show = true;
            continue;
        }
        if (a == "--intro" || a == "--step") {
            const show::SecondsOption seconds =
                show::ParseSecondsOption(a, i + 1 < argc ? argv[i + 1] : "");
            if (!seconds.error.empty()) {
                std::fprintf(stderr, "qv7inv: %s\n", seconds.error.c_str());
                return kUsageStatus;
            }
            (a == "--intro" ? line.times.intro : line.times.step) = seconds.seconds;
            timed = true;
            ++i;
            continue;
        }
        // Known options have continued or returned by now, so a leading dash means an unknown one.
        if (a[0] == '-' || line.folder) {  // a folder named so is reached as ./-name
            std::fprintf(stderr, "qv7inv: %s %s (qv7inv --help says what it takes)\n",
                         line.folder ? "one folder only, not also" : "no option", argv[i]);
            return kUsageStatus;
        }
        line.folder = argv[i];
    }
    // Checked only after the loop, so that --intro or --step may stand before --show as well as
    // after it.
    if (timed && !line.show) {
        std::fputs("qv7inv: --intro and --step time a show: they go with --show\n", stderr);
        return kUsageStatus;
    }
    return -1;
}

// Changes the directory of the whole process, so relative names used later, such as the
// screenshot's, resolve in the folder. A null folder leaves the directory as it was.
std::string EnterFolder(const char* folder) {
    if (folder && chdir(folder) != 0) {
        std::fprintf(stderr, "qv7inv: cannot enter the folder %s: %s\n", folder,
                     std::strerror(errno));
        return "";
    }
    // The empty result is kept for a failed chdir: when getcwd fails, for instance because the
    // path does not fit in 4096 bytes, the answer is "." instead.
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

// Trailing separators are dropped first, then the start moves back to the separator before the
// name: "/demos/qv7/" has size 11, end stops at 10 and start at 7, which gives "qv7".
std::string NameOf(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && IsPathSeparator(path[end - 1])) --end;
    // An empty path, or one of separators alone such as the root, has no last part and yields one
    // separator.
    if (end == 0) return std::string(1, kPathSeparator);
    size_t start = end;
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    return path.substr(start, end - start);
}

// The search gets only the archive's name; `folder` serves the message alone. With any other
// status the search is skipped.
void ReportMissingArchive(int status, const std::string& folder) {
    if (status == qv7::kStatusNormal && pc::FindDosFile(qv7::kArchiveName).empty())
        std::fprintf(stderr, "qv7inv: no %s in %s\n", qv7::kArchiveName, folder.c_str());
}

}  // namespace desktop
