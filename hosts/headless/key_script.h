// Key scripts ("N:KEY,..."): keys typed at chosen retraces, the syntax of the headless host's
// --keys, which the web page's test mode takes too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/keyboard.h"

namespace headless {

struct ScheduledKey {
    uint64_t retrace;
    pc::Keystroke key;
};

// A decimal number of digits only.
bool ParseNumber(const std::string& text, uint64_t& value);

// `text` cut at every `separator`.
std::vector<std::string> Split(const std::string& text, char separator);

// Appends the keys of `script` to `keys` in the order given; false with `error` saying which
// entry is wrong.
bool ParseKeyScript(const std::string& script, std::vector<ScheduledKey>& keys, std::string& error);

}  // namespace headless
