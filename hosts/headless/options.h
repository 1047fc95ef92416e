// The headless host's command line: the machine's options, never the program's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/keyboard/key_script.h"
#include "machine/machine.h"

namespace headless {

struct ScheduledFile {
    uint64_t retrace;
    std::string path;
};

constexpr int kMaxRecordThreads = 64;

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

// The options of argv; on an error none, with one line naming the option on stderr.
std::optional<Options> ParseOptions(int argc, char** argv);

extern const char* const kUsage;

}  // namespace headless
