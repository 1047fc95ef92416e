// The desktop hosts' system services on Windows: QueryPerformanceCounter, a high-resolution
// waitable timer (Windows 10 1803 and later; before that a plain one with the system's timer
// period at 1 ms), the console's Ctrl-C, and files opened as bytes.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "hosts/desktop/command_line.h"
#include "hosts/desktop/system.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace desktop {

namespace {

HANDLE timer = nullptr;
int64_t countsPerSecond = 1;
volatile LONG interrupted = 0;
DWORD windowThread = 0;  // the thread that caught Ctrl-C, whose wait for messages it ends

// The console calls this on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (InterlockedExchange(&interrupted, 1)) ExitProcess(kInterruptedStatus);
    PostThreadMessageW(windowThread, WM_NULL, 0, 0);
    return TRUE;
}

}  // namespace

void PrepareSleeps() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    countsPerSecond = frequency.QuadPart;
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                   TIMER_ALL_ACCESS);
    if (!timer) {
        timeBeginPeriod(1);
        timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
    }
}

int64_t MonotonicNs() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t s = now.QuadPart / countsPerSecond, rest = now.QuadPart % countsPerSecond;
    return s * kNsPerSecond + rest * kNsPerSecond / countsPerSecond;
}

// A relative due time, in 100 ns units, rounded up.
void SleepUntilNs(int64_t deadline) {
    const int64_t wait = deadline - MonotonicNs();
    if (wait <= 0) return;
    LARGE_INTEGER due;
    due.QuadPart = -((wait + 99) / 100);
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
        WaitForSingleObject(timer, INFINITE);
    else
        Sleep(DWORD(wait / 1000000));
}

void SleepUntilNsOrMessage(int64_t deadline) {
    const int64_t wait = deadline - MonotonicNs();
    if (wait <= 0) return;
    LARGE_INTEGER due;
    due.QuadPart = -((wait + 99) / 100);
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
        MsgWaitForMultipleObjects(1, &timer, FALSE, INFINITE, QS_ALLINPUT);
        CancelWaitableTimer(timer);
    } else {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD((wait + 999999) / 1000000), QS_ALLINPUT);
    }
}

void CatchInterrupt() {
    windowThread = GetCurrentThreadId();
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Interrupted() {
    return interrupted != 0;
}

// Ctrl-C posts the window's thread a message, which ends a wait for the window's messages:
// nothing to wake.
int InterruptWakeFd() {
    return -1;
}

void DrainInterruptWake() {}

bool NameTaken(const char* name) {
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

const char kPathSeparator = '\\';

bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace desktop
