// Fuzz target: qv7pack check on an archive and an info text made from the input (the default
// demo's archive cut short and overwritten, see fuzz_case.h). It reports, whatever it is given.
#include <cstdint>
#include <cstdio>

#include "fuzz/fuzz_case.h"
#include "tools/messages/failure.h"
#include "tools/qv7pack/commands/check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The report goes nowhere; what matters is that it is made without a fault.
    if (!std::freopen("/dev/null", "w", stdout)) return 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FuzzCase c = fuzz::MakeCase(data, size, fuzz::DemoArchive());
    try {
        qv7pack::CheckData("qv7_inv.dat", c.archive, c.haveInfo ? "qv7_inf.dat" : "", c.info,
                           c.memoryMegabytes);
    } catch (const qv7pack::Failure&) {
    }
    return 0;
}
