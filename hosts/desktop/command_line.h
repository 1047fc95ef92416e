// qv7inv's command line, alike for the Linux and the Windows window, as its table of options
// reads it: [--memory MB] [--show [--intro SECONDS] [--step SECONDS]] [FOLDER], --help and
// --version; entering the folder, naming it, and saying when it held no archive.
#pragma once

#include <optional>
#include <string>

#include "hosts/show/show_schedule.h"
#include "machine/machine.h"

namespace desktop {

constexpr int kUsageStatus = 64;         // EX_USAGE
constexpr int kNoFolderStatus = 66;      // EX_NOINPUT
constexpr int kNoDisplayStatus = 69;     // EX_UNAVAILABLE
constexpr int kInterruptedStatus = 130;  // a second Ctrl-C: 128 + SIGINT
constexpr int kDisplayLostStatus = 74;   // EX_IOERR: the display went away

struct CommandLine {
    std::optional<std::string> folder;  // none: the current folder
    pc::MachineConfig machine;
    bool show = false;  // --show: the invitation again and again for a big screen
    show::ShowTimes times;
};

// Reads argv into `line`. -1 when the invitation is to run; otherwise the status to end with,
// the help or version written to stdout, or one line on stderr.
int ParseCommandLine(int argc, char** argv, CommandLine& line);

// Enters `folder` (when one was given) and returns the path of the current folder; empty, with
// one line on stderr, when the folder cannot be entered.
std::string EnterFolder(const std::optional<std::string>& folder);

// The last part of a folder's path: what the window's title calls the invitation.
std::string NameOf(const std::string& path);

// After a run that ended with `status`: one line on stderr when there was no archive in
// `folder`, since the program then ends silently.
void ReportMissingArchive(int status, const std::string& folder);

}  // namespace desktop
