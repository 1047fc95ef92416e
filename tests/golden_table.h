// The golden screens of the default demo (tests/golden_screens.tsv): each row names a scene,
// the key script that reaches it, the retrace of the dump and the hash of its 307,200 + 768
// bytes. Checked through any build of the headless host, the Windows one under Wine included.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace golden {

// Runs the headless host `headless` (its command: the binary, or Wine and the exe) in the
// default demo's folder once per key script of the table, dumping every retrace its rows name,
// and expects each dump's hash (a screen that differs is written as a PNG into the folder
// QV7_GOLDEN_FAILURES_DIR). With `update` the table is rewritten from the dumps instead.
void CheckScreens(const std::vector<std::string>& headless, const std::filesystem::path& demo,
                  bool update);

}  // namespace golden
