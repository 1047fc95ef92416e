// The machine's core: its devices wired together, the log, the clock, and the ports dispatched to
// the devices that answer them.
#include "machine/machine.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdlib>

#include "shared/lines/lines.h"

namespace pc {

Machine::Machine(MachineConfig config, Host& host, Drive& drive)
    : host_(host), log_(config.log), endsUnwind_(config.endsUnwind), files_(drive, fileWait_) {
    heap_.limit = std::min(config.heapLimit, uint64_t{config.extendedMegabytes} << 20);
    heap_.refuse = config.refuseAlloc;
    dpmi_.mappingFails = config.mappingFails;
    videoBios_.modes = std::move(config.modes);
    videoBios_.present = config.vbePresent;
    videoBios_.WriteRom(memory_.conventional.data());
}

Machine::~Machine() = default;

// One look more at a file that has nothing to read yet: the first says so, then a frame of the
// machine's time passes (the host presents, takes its events, counts the retrace), until the
// wait is over or the host's run ends.
bool Machine::FileWaiter::LookAgain(const char* name, int looks) {
    const auto now = std::chrono::steady_clock::now();
    if (looks == 0) {
        since_ = now;
        lines::PrintLine(stderr, "machine: %s has nothing to read yet; waiting at most %d seconds",
                         name, kFileWaitSeconds);
        machine_.Log("file: %s has nothing to read yet", name);
    }
    if (machine_.host_.Ending() || now - since_ > std::chrono::seconds(kFileWaitSeconds)) {
        machine_.Log("file: %s taken as unreadable", name);
        return false;
    }
    machine_.AdvanceTo(machine_.host_.Now() + kFrameTicks);
    return true;
}

// The program ends: the process with it, or back to a runner that asked for that.
void Machine::Exit(int status) {
    End({status, false});
}

void Machine::End(const RunEnded& end) {
    if (endsUnwind_) throw end;
    exit(end.status);
}

void Machine::Log(const char* format, ...) {
    if (!log_) return;
    va_list args;
    va_start(args, format);
    lines::PrintLineV(log_, format, args);
    va_end(args);
}

void Machine::LogSummary() {
    EndDacBurst();
    Log("ports: 3DAh reads %llu, 3C8h writes %llu, 3C9h writes %llu, other %llu",
        (unsigned long long)ports_.statusReads, (unsigned long long)ports_.dacIndexWrites,
        (unsigned long long)ports_.dacDataWrites, (unsigned long long)ports_.other);
    Log("heap: %llu requests, %llu blocks (%llu bytes) still held",
        (unsigned long long)heap_.requests, (unsigned long long)heap_.blocks.size(),
        (unsigned long long)heap_.inUse);
    if (log_) fflush(log_);
}

void Machine::Fault(const char* what, uint32_t linear) {
    lines::PrintLine(stderr, "machine: %s at linear address %08Xh", what, linear);
    Log("fault: %s at linear address %08Xh", what, linear);
    LogSummary();
    End({kFaultStatus, true});
}

uint8_t* Machine::Translate(uint32_t linear, uint32_t size) {
    uint8_t* host = memory_.Translate(linear, size);
    if (!host) Fault("page fault", linear);
    if (vga_.memory.Holds(host)) vga_.clean = false;  // the program may write it from now on
    return host;
}

void* Machine::HeapAlloc(uint32_t size) {
    void* block = nullptr;
    const Heap::Answer answer = heap_.Allocate(size, block);
    const auto n = (unsigned long long)heap_.requests;
    switch (answer) {
        case Heap::Answer::kGranted:
            Log("heap: request %llu of %u bytes granted", n, size);
            break;
        case Heap::Answer::kRefused:
            Log("heap: request %llu of %u bytes refused", n, size);
            break;
        case Heap::Answer::kNoHostMemory:
            Log("heap: request %llu of %u bytes refused (host memory)", n, size);
            break;
    }
    return block;
}

void Machine::HeapFree(void* block) {
    if (!block) return;
    uint32_t size = 0;
    if (!heap_.Free(block, size)) Fault("free of a block the heap never gave", 0);
    Log("heap: block of %u bytes freed", size);
}

// Time passes to `time`; every retrace start on the way is announced to the host.
void Machine::AdvanceTo(uint64_t time) {
    while (vga_.graphics) {
        const uint64_t next = vga_.RetraceStartTime(vga_.retraces + 1);
        if (next > time) break;
        host_.WaitUntil(next);
        ++vga_.retraces;
        host_.RetraceStarted(*this, vga_.retraces);
    }
    host_.WaitUntil(time);
    Sync();
}

// Announces the retrace starts that the host's clock has passed on its own.
void Machine::Sync() {
    if (!vga_.graphics) return;
    const uint64_t now = host_.Now();
    while (vga_.RetraceStartTime(vga_.retraces + 1) <= now) {
        ++vga_.retraces;
        host_.RetraceStarted(*this, vga_.retraces);
    }
}

// The devices' ports.
const Machine::PortHandler* Machine::FindPort(uint16_t port) const {
    for (const PortTable* table : {&kVgaPorts}) {
        for (size_t i = 0; i < table->count; ++i) {
            if (table->handlers[i].port == port) return &table->handlers[i];
        }
    }
    return nullptr;
}

uint16_t Machine::PortReadWord(uint16_t port) {
    EndDacBurst();
    const PortHandler* h = FindPort(port);
    if (h && h->read) {
        ++(ports_.*h->count);
        return (this->*h->read)();
    }
    ++ports_.other;
    Log("port: read of %04Xh, which nothing answers", port);
    return 0xFFFF;
}

void Machine::PortWriteByte(uint16_t port, uint8_t value) {
    const PortHandler* h = FindPort(port);
    if (!h || !h->write || !h->dacBurst) EndDacBurst();
    if (h && h->write) {
        ++(ports_.*h->count);
        (this->*h->write)(value);
        return;
    }
    ++ports_.other;
    Log("port: write of %02Xh to %04Xh, which nothing answers", value, port);
}

// A run of DAC writes ends when anything else is asked: the log has it as one line.
void Machine::EndDacBurst() {
    Dac::Burst& burst = vga_.dac.burst;
    if (burst.writes == 0) return;
    Log("dac: burst of %llu writes from index %d, %llu colours completed",
        (unsigned long long)burst.writes, burst.first, (unsigned long long)burst.colours);
    burst = {};
}

}  // namespace pc
