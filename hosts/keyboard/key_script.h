// Key scripts ("N:KEY,..."): keys typed at chosen retraces on a virtual clock, the program's
// waits for a key skipping ahead to the next of them, and the run stopped once none is left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace keyboard {

struct ScheduledKey {
    uint64_t retrace;
    pc::Keystroke key;
};

// The keys of a script in the order given, or what is wrong with it (unprintable bytes shown as
// \xNN escapes).
struct KeyScript {
    std::vector<ScheduledKey> keys;
    std::string error;  // the entry that is wrong, empty when none is
};
KeyScript ParseKeyScript(const std::string& script);

// The status of a scripted run that its host stopped, and why it stops when the script ends;
// a scripted run still going at kDefaultMaxRetraces is stopped, unless told otherwise.
constexpr int kStoppedStatus = 124;
constexpr uint64_t kDefaultMaxRetraces = 200000;
constexpr const char* kScriptRanOut =
    "the program waits for a key and the key script has none left";

// The keys of scripts, typed at their retraces: keys of one retrace in the order given.
class KeySchedule {
  public:
    explicit KeySchedule(std::vector<ScheduledKey> keys);

    // The program waits for a key with the buffer empty: the retrace to move time on to, the next
    // key's (the next retrace at the earliest). None when no key can come (the script has none
    // left, or no graphics mode is set).
    std::optional<uint64_t> NextKeyRetrace(const pc::Machine& m) const;
    // Retrace `n` started: the keys due by then go into the BIOS buffer (a full one drops them).
    void TypeDue(pc::Machine& m, uint64_t n);

  private:
    std::vector<ScheduledKey> keys_;  // sorted by retrace
    size_t next_ = 0;
};

}  // namespace keyboard
