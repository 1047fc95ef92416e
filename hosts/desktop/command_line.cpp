// qv7inv's options and folder.
#include "hosts/desktop/command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/data_format.h"
#include "hosts/desktop/system.h"
#include "hosts/options/host_options.h"
#include "machine/dos_files.h"
#include "machine/memory.h"
#include "shared/version/version.h"
#include "src/program.h"

namespace desktop {

namespace {

// Printed after the synopsis, with the program's statuses: normal, first and last error.
constexpr const char* kHelp =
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

// The table of qv7inv's command line, read into `line`, `help` and `version`.
command_line::Table TableOf(CommandLine& line, bool& help, bool& version) {
    // The rows keep pointers to `line`, `help` and `version`, which are written only when the
    // table is parsed, so all three must outlive the table returned here.
    command_line::Table t;
    t.rows = options::EndingRows(help, version);
    t.rows.push_back(options::MemoryRow(line.machine.extendedMegabytes));
    for (command_line::Row& row : options::ShowRows(line.show, line.times))
        t.rows.push_back(std::move(row));
    // `into` carries no type, so the cast in the function below must name exactly the type of
    // `line.folder`; change the two together. With no operand the folder stays unset, which
    // EnterFolder takes as staying where the process is.
    t.rows.push_back({"FOLDER", "", &line.folder,
                      [](const command_line::Row& row, const char* value) {
                          *static_cast<std::optional<std::string>*>(row.into) = value;
                          // Whatever was typed is accepted here; whether the folder can be entered
                          // shows only at EnterFolder's chdir.
                          return std::string();
                      },
                      command_line::kOperand});
    command_line::Wording& w = t.wording;
    // These wordings are printed after "qv7inv: " and before a newline, so they begin in lower
    // case and end without one.
    w.unknown = "no option $1 (qv7inv --help says what it takes)";
    w.twice = "$1 given twice (qv7inv --help says what it takes)";
    w.extraOperand = "one folder only, not also $1 (qv7inv --help says what it takes)";
    w.goesWith = "$1 time a show: they go with $2";
    return t;
}

}  // namespace

// Returns the status to exit with, or -1 when the run is to go on with `line` filled in. Help is
// looked at before the version, and both before a parse error, so a command line that set `help`
// ends with 0 even if something else in it was wrong.
int ParseCommandLine(int argc, char** argv, CommandLine& line) {
    bool help = false, printVersion = false;
    const command_line::Table table = TableOf(line, help, printVersion);
    const command_line::Outcome read = command_line::Parse(table, options::Arguments(argc, argv));
    if (help) {
        std::printf("Usage: qv7inv %s\n", command_line::Synopsis(table, 0).c_str());
        // The values follow the order of the conversions in kHelp: two %u for the memory, then
        // eight %d for the statuses. A conversion added to the text needs its value at the same
        // place here, and a plain percent sign must be doubled.
        std::printf(kHelp, pc::kMaxExtendedMegabytes, pc::kDefaultExtendedMegabytes,
                    kInterruptedStatus, qv7::kStatusNormal, qv7::kStatusFirstError,
                    qv7::kStatusLastError, kUsageStatus, kNoFolderStatus, kNoDisplayStatus,
                    kDisplayLostStatus);
        return 0;
    }
    if (printVersion) {
        version::Print("qv7inv");
        return 0;
    }
    if (!read.error.empty()) {
        std::fprintf(stderr, "qv7inv: %s\n", read.error.c_str());
        return kUsageStatus;
    }
    return -1;
}

// An empty result means failure, already reported on stderr; success never gives one. The change
// of directory holds for the whole process, so a second call with the same relative folder would
// look for it inside the first.
std::string EnterFolder(const std::optional<std::string>& folder) {
    if (folder && chdir(folder->c_str()) != 0) {
        std::fprintf(stderr, "qv7inv: cannot enter the folder %s: %s\n", folder->c_str(),
                     std::strerror(errno));
        return "";
    }
    char buffer[4096];
    // A path that does not fit the buffer with its closing null makes getcwd fail; "." still names
    // the folder correctly.
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

// The last part of a path, trailing separators ignored: for "/a/show//" `end` moves back from 9 to
// 7 and `start` to 3, which gives "show".
std::string NameOf(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && IsPathSeparator(path[end - 1])) --end;
    // Nothing but separators, or an empty path, leaves no name: one separator stands for it.
    if (end == 0) return std::string(1, kPathSeparator);
    size_t start = end;
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    return path.substr(start, end - start);
}

void ReportMissingArchive(int status, const std::string& folder) {
    // A run that found no archive also ends with the normal status, so the status alone cannot
    // tell and the file is looked up again. `folder` serves only the message.
    if (status == qv7::kStatusNormal && pc::FindDosFile(qv7::kArchiveName).empty())
        std::fprintf(stderr, "qv7inv: no %s in %s\n", qv7::kArchiveName, folder.c_str());
}

}  // namespace desktop
