// The headless host's command line: the machine's options, never the program's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hosts/headless/key_script.h"
#include "machine/machine.h"

namespace headless {

struct ScheduledFile {
    uint64_t retrace;
    std::string path;
};

struct Options {
    pc::MachineConfig machine;
    std::vector<ScheduledKey> keys;  // in the order given
    std::vector<ScheduledFile> dumps;
    std::vector<ScheduledFile> shots;
    std::string lastDump, lastShot, log;
    std::vector<std::string> records;  // recordings, each a GIF or a video by its name
    uint64_t maxRetraces = 200000;
    std::vector<std::string> programArgs;  // what follows "--"
};

// Parses argv; on an error writes one line naming the option to stderr and returns false.
bool ParseOptions(int argc, char** argv, Options& options);

extern const char* const kUsage;

}  // namespace headless
