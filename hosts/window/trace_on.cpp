// The trace of qv7inv-trace: one line on stderr per event.
#include <cstdio>
#include <ctime>

#include "hosts/window/trace.h"

namespace window {

void Trace(const char* event, uint64_t a, uint64_t b) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(stderr, "%lld %s %llu %llu\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec,
                 event, (unsigned long long)a, (unsigned long long)b);
}

}  // namespace window
