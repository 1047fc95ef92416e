// The silent trace of qv7inv.
#include "hosts/window/trace.h"

namespace window {

void Trace(const char*, uint64_t, uint64_t) {}

}  // namespace window
