// Parsing of key scripts.
#include "hosts/headless/key_script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "hosts/headless/key_names.h"

namespace headless {

// Turns "N:KEY,..." into scheduled keys: ParseKeyScript cuts the script with Split, reads N with
// ParseNumber and looks up KEY with KeyByName. The digit check comes first because strtoull would
// accept spaces and a sign; errno then tells a number too large for 64 bits.
bool ParseNumber(const std::string& text, uint64_t& value) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit)) return false;
    errno = 0;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // i runs one past the end so that the last part is pushed too: "a,,b" gives "a", "" and "b",
    // and an empty text gives one empty part.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool ParseKeyScript(const std::string& script, std::vector<ScheduledKey>& keys,
                    std::string& error) {
    for (const std::string& entry : Split(script, ',')) {
        const size_t colon = entry.find(':');
        uint64_t n = 0;
        pc::Keystroke key;
        if (colon == std::string::npos || !ParseNumber(entry.substr(0, colon), n)) {
            error = "--keys wants N:KEY entries, not '" + entry + "'";
            return false;
        }
        if (!KeyByName(entry.substr(colon + 1), key)) {
            error = "--keys: unknown key '" + entry.substr(colon + 1) + "'";
            return false;
        }
        // Keys before a bad entry have already been appended when false is returned.
        keys.push_back({n, key});
    }
    return true;
}

}  // namespace headless
