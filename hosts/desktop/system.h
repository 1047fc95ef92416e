// What the desktop hosts ask of the operating system, one source file for each (POSIX, Win32),
// chosen by the build: the monotonic clock and a sleep until a moment of it, Ctrl-C, whether a
// name is taken, and the separators of paths.
#pragma once

#include <cstdint>

#include "hosts/core/clock.h"

namespace desktop {

using core::kNsPerSecond;

// Readies the sleeps (timer slack, a high-resolution timer); once, before the first.
void PrepareSleeps();
// Nanoseconds of the monotonic clock.
int64_t MonotonicNs();
// Sleeps until MonotonicNs() reaches `deadline`, or less long (a signal).
void SleepUntilNs(int64_t deadline);
#ifdef _WIN32
// Sleeps until MonotonicNs() reaches `deadline`, or until a message comes to the thread's queue
// (Ctrl-C posts one): the window's wait that a retrace ends.
void SleepUntilNsOrMessage(int64_t deadline);
#endif

// From now on the first Ctrl-C (or Ctrl-Break) only makes Interrupted() true; a second ends the
// process at once with status 130.
void CatchInterrupt();
bool Interrupted();
// A descriptor that becomes readable at Ctrl-C, so that a wait on the display ends with it (-1
// where there is none), and the emptying of it after such a wait.
int InterruptWakeFd();
void DrainInterruptWake();

// Whether anything (a file, a folder, a link, even a dangling one) has `name` in the current
// directory.
bool NameTaken(const char* name);

// The separator the system puts between the parts of a path, and whether `c` is one.
extern const char kPathSeparator;
bool IsPathSeparator(char c);

}  // namespace desktop
