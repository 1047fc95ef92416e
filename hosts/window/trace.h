// Events of the window host with their times, for measuring it from outside: qv7inv links a
// silent version, qv7inv-trace one that writes "NANOSECONDS EVENT A B" lines (CLOCK_MONOTONIC)
// to stderr. Events: start, window W H (opened and shown, client size), retrace N (retrace N
// starts: the host wakes to take the picture), sleep UNTIL (a sleep past retraces begins, to
// end at UNTIL nanoseconds unless the window system's news or Ctrl-C end it), present N ROWS
// (retrace N sent to the display, ROWS rows of the window's surface, once the display has taken
// them; only changed pictures and windows the display lost are sent), key SCAN TYPED, show SCAN (a
// show typed the key), paused, resumed, hidden (nobody sees the window: the clock stands), shown,
// closed, end STATUS.
#pragma once

#include <cstdint>

namespace window {

void Trace(const char* event, uint64_t a = 0, uint64_t b = 0);

}  // namespace window
