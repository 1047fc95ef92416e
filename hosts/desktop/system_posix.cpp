// The desktop hosts' system services on Linux.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/system.h"

namespace desktop {

namespace {

volatile sig_atomic_t interrupted = 0;
int wakeFds[2] = {-1, -1};  // a pipe that Ctrl-C writes to, to end a wait for the window's events

void OnInterrupt(int) {
    if (interrupted) _exit(kInterruptedStatus);
    interrupted = 1;
    const int saved = errno;
    if (wakeFds[1] >= 0 && write(wakeFds[1], "", 1) < 0) {
    }  // a full pipe wakes the wait as well
    errno = saved;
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
    if (wakeFds[0] < 0 && pipe2(wakeFds, O_NONBLOCK | O_CLOEXEC) != 0) wakeFds[0] = wakeFds[1] = -1;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool Interrupted() {
    return interrupted;
}

int InterruptWakeFd() {
    return wakeFds[0];
}

void DrainInterruptWake() {
    char drained[16];
    while (wakeFds[0] >= 0 && read(wakeFds[0], drained, sizeof drained) > 0) {
    }
}

bool NameTaken(const char* name) {
    struct stat st;
    return lstat(name, &st) == 0;
}

const char kPathSeparator = '/';

bool IsPathSeparator(char c) {
    return c == '/';
}

}  // namespace desktop
