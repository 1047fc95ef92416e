// The headless host's command line: the machine's options, never the program's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/keyboard/key_script.h"
#include "machine/machine.h"
#include "shared/files/output_set.h"

namespace headless {

struct ScheduledFile {
    uint64_t retrace;
    std::string path;
};

constexpr int kMaxRecordThreads = 64;
constexpr int kUsageStatus = 64;  // EX_USAGE: a wrong line, or outputs over inputs or each other

struct Options {
    pc::MachineConfig machine;
    std::vector<keyboard::ScheduledKey> keys;  // in the order given
    std::vector<ScheduledFile> dumps;
    std::vector<ScheduledFile> shots;
    std::string lastDump, lastShot, log;
    std::vector<std::string> records;  // recordings, each a GIF or a video by its name
    int recordThreads = 0;  // each video encoder's threads; 0: as many as its format takes
    uint64_t maxRetraces = keyboard::kDefaultMaxRetraces;
    std::vector<std::string> programArgs;  // what follows "--"
};

// Every file the run may write, each named by its option ("--shot").
std::vector<files::NamedFile> Outputs(const Options& o);

// Reads argv into `o`. -1 when the run is to go on; otherwise the status to end with, the help
// or version written to stdout, or one line naming the option on stderr (status 64). Two
// outputs that are one file (by name, or by identity through a link) are such an error.
int ParseOptions(int argc, char** argv, Options& o);

}  // namespace headless
