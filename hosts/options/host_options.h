// The rows of the hosts' table of options that several hosts take, each with its one reader:
// the PC's extended memory (--memory MB), the key script (--keys), the show and its times
// (--show, --intro, --step), --help and --version. Each host's table is these rows, its own and
// its wording; the engine is shared/command_line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/command_line/option_table.h"

namespace keyboard {
struct ScheduledKey;
}
namespace show {
struct ShowTimes;
}

namespace options {

// The value of --memory: megabytes from 1 to pc::kMaxExtendedMegabytes, or the option's
// message (without the host's name) when it is anything else.
struct MemoryOption {
    uint32_t megabytes = 0;
    std::string error;  // empty when the value is good
};
MemoryOption ParseMemoryOption(const std::string& value);

// --memory MB into `megabytes`.
command_line::Row MemoryRow(uint32_t& megabytes, const char* help = "", unsigned traits = 0);

// --keys N:KEY,..., added to `keys` in the order given; may be given again.
command_line::Row KeysRow(std::vector<keyboard::ScheduledKey>& keys, const char* help = "");

// --show, then --intro SECONDS and --step SECONDS, which go with it, into `times`.
std::vector<command_line::Row> ShowRows(bool& show, show::ShowTimes& times);

// --help (with -h, neither in the list) and --version: each ends the line, `help` or `version`
// set; --version listed with `versionHelp` (unlisted without).
std::vector<command_line::Row> EndingRows(bool& help, bool& version, const char* versionHelp = "");

// The options of argv (without the program's name) as the table reads them.
std::vector<std::string> Arguments(int argc, char** argv);

}  // namespace options
