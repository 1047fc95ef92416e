// The show's runs, one after another in this process.
#include "hosts/show/show_runs.h"

#include <malloc.h>

#include <cstdio>

#include "format/data_format.h"
#include "machine/dos_files.h"
#include "src/program.h"

namespace show {

namespace {

constexpr int kMappedBlockBytes = 128 * 1024;  // the C library's own first threshold

}  // namespace

int RunShow(pc::Host& host, const pc::MachineConfig& config, const std::function<bool()>& goOn) {
    // A machine's large blocks (its video memory, the program's buffers) are mapped for each run
    // and given back at its end. By default the C library would raise its threshold for that on
    // the first such block freed, keep the next runs' blocks in its heap, and let it grow.
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
    for (;;) {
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
                status = end.status;
            }
            pc::Install(nullptr);
        }
        std::fflush(stdout);  // each run's ending is seen as it ends
        if (status != qv7::kStatusNormal || pc::FindDosFile(qv7::kArchiveName).empty() || !goOn())
            return status;
    }
}

}  // namespace show
