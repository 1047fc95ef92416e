// The show's runs, one after another in this process.
#include "hosts/show/show_runs.h"

#include <cstdio>

#include "format/data_format.h"
#include "hosts/show/large_blocks.h"
#include "machine/dos_files.h"
#include "src/program.h"

namespace show {

int RunShow(pc::Host& host, const pc::MachineConfig& config, const std::function<bool()>& goOn) {
    GiveLargeBlocksBack();
    for (;;) {
        // Copied for each run, as the move below may leave nothing for the next.
        pc::MachineConfig fresh = config;
        fresh.endsUnwind = true;
        int status;
        {
            pc::Machine machine(std::move(fresh), host);
            pc::Install(&machine);
            qv7::ResetProgram();
            try {
                char name[] = "qv7inv";
                char* argv[] = {name, nullptr};
                status = qv7::main(1, argv);
            } catch (const pc::RunEnded& end) {
                // A run ended by exception sets `status` too, so the test below covers both ways
                // out.
                status = end.status;
            }
            // Uninstalled while the machine still exists: the closing brace destroys it.
            pc::Install(nullptr);
        }
        std::fflush(stdout);  // each run's ending is seen as it ends
        // `goOn` comes last, so it is not asked after a failed run.
        if (status != qv7::kStatusNormal || pc::FindDosFile(qv7::kArchiveName).empty() || !goOn())
            return status;
    }
}

}  // namespace show
