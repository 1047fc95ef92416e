// The desktop hosts' system services on Linux.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/system.h"

namespace desktop {

namespace {

volatile sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
    if (interrupted) _exit(kInterruptedStatus);
    interrupted = 1;
}

}  // namespace

// Wake at the retrace edge itself, not up to 50 us later.
void PrepareSleeps() {
    prctl(PR_SET_TIMERSLACK, 1UL);
}

int64_t MonotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

void SleepUntilNs(int64_t deadline) {
    const timespec t = {time_t(deadline / kNsPerSecond), long(deadline % kNsPerSecond)};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr);  // a signal ends it early
}

void CatchInterrupt() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool Interrupted() {
    return interrupted;
}

int CreateNewFile(const char* name) {
    return open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
}

const char kPathSeparator = '/';

bool IsPathSeparator(char c) {
    return c == '/';
}

}  // namespace desktop
