// Parsing and typing of key scripts.
#include "hosts/keyboard/key_script.h"

#include <algorithm>
#include <utility>

#include "hosts/keyboard/pc_keys.h"
#include "shared/command_line/values.h"
#include "shared/lines/lines.h"

namespace keyboard {

namespace {

// A script's text as its messages quote it: unprintable bytes as \xNN escapes, so that what
// is wrong shows.
std::string Printable(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += c;
        } else {
            shown += "\\x";
            shown += lines::kHexDigits[byte >> 4];
            shown += lines::kHexDigits[byte & 0xF];
        }
    }
    return shown;
}

}  // namespace

KeyScript ParseKeyScript(const std::string& script) {
    KeyScript parsed;
    for (const std::string& entry : command_line::Split(script, ',')) {
        const size_t colon = entry.find(':');
        const std::optional<uint64_t> n = colon == std::string::npos
                                              ? std::nullopt
                                              : command_line::ParseNumber(entry.substr(0, colon));
        if (!n) {
            parsed.error = "--keys wants N:KEY entries, not '" + Printable(entry) + "'";
            return parsed;
        }
        const std::optional<pc::Keystroke> key = KeyByName(entry.substr(colon + 1));
        if (!key) {
            parsed.error = "--keys: unknown key '" + Printable(entry.substr(colon + 1)) + "'";
            return parsed;
        }
        parsed.keys.push_back({*n, *key});
    }
    return parsed;
}

// An insertion sort, stable: a script is short, and std::stable_sort would add a tenth to the
// web page's program.
KeySchedule::KeySchedule(std::vector<ScheduledKey> keys) : keys_(std::move(keys)) {
    for (size_t i = 1; i < keys_.size(); ++i) {
        for (size_t j = i; j > 0 && keys_[j - 1].retrace > keys_[j].retrace; --j)
            std::swap(keys_[j - 1], keys_[j]);
    }
}

std::optional<uint64_t> KeySchedule::NextKeyRetrace(const pc::Machine& m) const {
    if (!m.Graphics() || next_ == keys_.size()) return std::nullopt;
    return std::max(keys_[next_].retrace, m.Retraces() + 1);
}

void KeySchedule::TypeDue(pc::Machine& m, uint64_t n) {
    while (next_ < keys_.size() && keys_[next_].retrace <= n) {
        const pc::Keystroke k = keys_[next_++].key;
        if (!m.TypeKey(k)) m.Log("host: keyboard buffer full, key %02Xh dropped", k.scan);
    }
}

}  // namespace keyboard
