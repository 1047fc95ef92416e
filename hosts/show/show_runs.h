// The show's runs on a desktop host: the program again and again, each run on a fresh machine.
#pragma once

#include <functional>

#include "machine/machine.h"

namespace show {

// Runs the program on `host`, each run on a new machine of `config` whose ends come back here,
// with the same files (the current folder's), for as long as runs end normally and `goOn`
// says so after each. The status of the last run: an error status ends the show at once, and
// so does a folder without the archive, where the program has nothing to show.
int RunShow(pc::Host& host, const pc::MachineConfig& config, const std::function<bool()>& goOn);

}  // namespace show
