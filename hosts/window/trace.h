// Events of the window host with their times, for measuring it from outside: qv7inv links a
// silent version, qv7inv-trace one that writes "NANOSECONDS EVENT A B" lines (CLOCK_MONOTONIC)
// to stderr. Events: start, window W H (opened, client size), renderer GL (1: GL, 0: SDL's
// software renderer), retrace N (retrace N starts: the host wakes to take the picture), present
// N CHANGED (retrace N presented, CHANGED when the picture differed from the one before; with
// SDL's software renderer only changed pictures and redrawn windows are presented), key
// SCAN TYPED, closed, end STATUS.
#pragma once

#include <cstdint>

namespace window {

void Trace(const char* event, uint64_t a = 0, uint64_t b = 0);

}  // namespace window
