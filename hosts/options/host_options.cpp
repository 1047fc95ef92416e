// The rows several hosts' tables share, and the value of --memory.
#include "hosts/options/host_options.h"

#include "hosts/keyboard/key_script.h"
#include "hosts/show/show_schedule.h"
#include "machine/memory.h"
#include "shared/command_line/values.h"

namespace options {

using command_line::Row;

MemoryOption ParseMemoryOption(const std::string& value) {
    const std::optional<uint64_t> mb = command_line::ParseNumber(value);
    // ParseNumber gives none for text that is no number. The range is tested on the 64-bit value,
    // before the cast below narrows it: cast first, 4294967297 would pass as 1.
    if (!mb || *mb < 1 || *mb > pc::kMaxExtendedMegabytes)
        return {0, "--memory wants megabytes from 1 to " +
                       std::to_string(pc::kMaxExtendedMegabytes) + ", not '" + value + "'"};
    return {uint32_t(*mb), ""};
}

namespace {

// `row.into` has lost its type, so the cast must match the pointer MemoryRow stores. A bad value
// leaves the target as it was; an empty result means the value was taken.
std::string TakeMemory(const Row& row, const char* value) {
    const MemoryOption memory = ParseMemoryOption(value);
    if (memory.error.empty()) *static_cast<uint32_t*>(row.into) = memory.megabytes;
    return memory.error;
}

std::string TakeKeys(const Row& row, const char* value) {
    const keyboard::KeyScript script = keyboard::ParseKeyScript(value);
    auto& keys = *static_cast<std::vector<keyboard::ScheduledKey>*>(row.into);
    // Appended, so a second --keys adds to the first. Entries ahead of a wrong one are added too:
    // "5:Up,9:Foo" leaves Up in `keys` and returns the message about Foo.
    keys.insert(keys.end(), script.keys.begin(), script.keys.end());
    return script.error;
}

// --intro and --step, in seconds, into a double.
std::string TakeSeconds(const Row& row, const char* value) {
    // The row's name picks the range: 0 is good for --intro and refused for --step.
    const show::SecondsOption parsed = show::ParseSecondsOption(row.name, value);
    if (parsed.error.empty()) *static_cast<double*>(row.into) = parsed.seconds;
    return parsed.error;
}

}  // namespace

// The row keeps the address of `megabytes`, which must outlive the reading of the options.
Row MemoryRow(uint32_t& megabytes, const char* help, unsigned traits) {
    return {"--memory", "MB", &megabytes, TakeMemory, traits, "", help};
}

Row KeysRow(std::vector<keyboard::ScheduledKey>& keys, const char* help) {
    return {"--keys", "N:KEY,...", &keys, TakeKeys, command_line::kRepeatable, "", help};
}

std::vector<Row> ShowRows(bool& show, show::ShowTimes& times) {
    return {{"--show", "", &show, command_line::TakeFlag},
            {"--intro", "SECONDS", &times.intro, TakeSeconds, 0, "--show"},
            {"--step", "SECONDS", &times.step, TakeSeconds, 0, "--show"}};
}

std::vector<Row> EndingRows(bool& help, bool& version, const char* versionHelp) {
    using command_line::kEndsLine;
    using command_line::kHidden;
    using command_line::TakeFlag;
    // `versionHelp` is dereferenced for its first character, so it may be empty but not null.
    return {{"--help", "", &help, TakeFlag, kEndsLine | kHidden},
            {"-h", "", &help, TakeFlag, kEndsLine | kHidden},
            {"--version", "", &version, TakeFlag, kEndsLine | (!*versionHelp ? kHidden : 0u), "",
             versionHelp}};
}

std::vector<std::string> Arguments(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 to pass over the program's name; an `argc` of 0 or 1 gives an empty list.
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    return args;
}

}  // namespace options
