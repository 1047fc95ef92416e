// The show's runs, one after another in this process, on the desktop hosts.
#include <cstdio>

#include "format/data_format.h"
#include "hosts/core/host_core.h"
#include "hosts/core/large_blocks.h"
#include "machine/dos_files.h"
#include "src/program.h"

namespace core {

int HostCore::RunShow(const show::ShowTimes& times, const pc::MachineConfig& config,
                      const std::function<bool()>& goOn) {
    GiveLargeBlocksBack();
    schedule_.emplace(times);
    for (;;) {
        const int status = Run(config).status;
        if (status != qv7::kStatusNormal || pc::FindDosFile(qv7::kArchiveName).empty() ||
            Ending() || (goOn && !goOn()))
            return status;
    }
}

}  // namespace core
