// The machine's core: memory and its address windows, the heap, the clock and the ports.
#include "machine/machine.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace pc {

Machine::Machine(MachineConfig config, Host& host)
    : config_(std::move(config)),
      host_(host),
      conventional_(kConventionalBytes, 0),
      vram_(kVideoMemoryBytes, 0) {
    LoadStandardPalette();
    WriteRom();
}

Machine::~Machine() = default;

void Machine::Log(const char* format, ...) {
    if (!config_.log) return;
    va_list args;
    va_start(args, format);
    vfprintf(config_.log, format, args);
    va_end(args);
    fputc('\n', config_.log);
}

void Machine::LogSummary() {
    EndDacBurst();
    Log("ports: 3DAh reads %llu, 3C8h writes %llu, 3C9h writes %llu, other %llu",
        (unsigned long long)ports_.statusReads, (unsigned long long)ports_.dacIndexWrites,
        (unsigned long long)ports_.dacDataWrites, (unsigned long long)ports_.other);
    Log("heap: %llu requests, %llu blocks (%llu bytes) still held",
        (unsigned long long)heapRequests_, (unsigned long long)heapBlocks_.size(),
        (unsigned long long)heapInUse_);
    if (config_.log) fflush(config_.log);
}

void Machine::Fault(const char* what, uint32_t linear) {
    fprintf(stderr, "machine: %s at linear address %08Xh\n", what, linear);
    Log("fault: %s at linear address %08Xh", what, linear);
    LogSummary();
    exit(kFaultStatus);
}

// Conventional memory, the frame buffer mappings and the aliases of the program's own memory.
uint8_t* Machine::Translate(uint32_t linear, uint32_t size) {
    const uint64_t end = uint64_t(linear) + size;
    if (end <= kConventionalBytes) return conventional_.data() + linear;
    for (const auto* list : {&mappings_, &aliases_}) {
        for (const Window& w : *list) {
            if (linear >= w.linear && end <= uint64_t(w.linear) + w.size)
                return w.host + (linear - w.linear);
        }
    }
    Fault("page fault", linear);
    return nullptr;
}

uint32_t Machine::LinearOf(const void* pointer, uint32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(pointer);
    const uint8_t* conv = conventional_.data();
    if (p >= conv && p + size <= conv + kConventionalBytes) return uint32_t(p - conv);
    for (const auto* list : {&mappings_, &aliases_}) {
        for (const Window& w : *list) {
            if (p >= w.host && p + size <= w.host + w.size) return w.linear + uint32_t(p - w.host);
        }
    }
    // The program's own memory (its stack and heap): give it a window of linear addresses.
    constexpr size_t kMaxAliases = 64;
    if (aliases_.size() == kMaxAliases) aliases_.erase(aliases_.begin());
    const uint32_t span = (size + 4095u) & ~4095u;
    aliases_.push_back({nextAlias_, size, const_cast<uint8_t*>(p)});
    const uint32_t linear = nextAlias_;
    nextAlias_ += span ? span : 4096u;
    return linear;
}

void* Machine::HeapAlloc(uint32_t size) {
    const uint64_t n = ++heapRequests_;
    if (n == config_.refuseAlloc || heapInUse_ + size > config_.heapLimit) {
        Log("heap: request %llu of %u bytes refused", (unsigned long long)n, size);
        return nullptr;
    }
    // Fresh blocks are zeroed, so that a run is the same every time whatever the heap held.
    void* block = calloc(size ? size : 1, 1);
    if (!block) {
        Log("heap: request %llu of %u bytes refused (host memory)", (unsigned long long)n, size);
        return nullptr;
    }
    heapBlocks_.push_back({block, size});
    heapInUse_ += size;
    Log("heap: request %llu of %u bytes granted", (unsigned long long)n, size);
    return block;
}

void Machine::HeapFree(void* block) {
    if (!block) return;
    for (size_t i = 0; i < heapBlocks_.size(); ++i) {
        if (heapBlocks_[i].pointer != block) continue;
        Log("heap: block of %u bytes freed", heapBlocks_[i].size);
        heapInUse_ -= heapBlocks_[i].size;
        heapBlocks_.erase(heapBlocks_.begin() + long(i));
        free(block);
        return;
    }
    Fault("free of a block the heap never gave", 0);
}

// Time passes to `time`; every retrace start on the way is announced to the host.
void Machine::AdvanceTo(uint64_t time) {
    while (graphics_) {
        const uint64_t next = RetraceStartTime(retrace_ + 1);
        if (next > time) break;
        host_.WaitUntil(next);
        ++retrace_;
        host_.RetraceStarted(*this, retrace_);
    }
    host_.WaitUntil(time);
    Sync();
}

// Announces the retrace starts that the host's clock has passed on its own.
void Machine::Sync() {
    if (!graphics_) return;
    const uint64_t now = host_.Now();
    while (RetraceStartTime(retrace_ + 1) <= now) {
        ++retrace_;
        host_.RetraceStarted(*this, retrace_);
    }
}

// Input status register 1: bit 3 (and bit 0) set during the vertical sync pulse. A read in the
// same interval as the one before it is a spinning poll: time moves on to the interval's end.
uint16_t Machine::ReadInputStatus() {
    ++ports_.statusReads;
    Sync();
    uint64_t interval = StatusInterval(host_.Now());
    if (interval == lastStatusInterval_) {
        // The poll sees the next interval even if a real-time host wakes past its end.
        AdvanceTo(IntervalEnd(interval));
        ++interval;
    }
    lastStatusInterval_ = interval;
    const bool retrace = interval % 2 == 0;
    return 0xFF00 | (retrace ? 0x09 : 0x00);  // 3DBh decodes nothing: the bus floats high
}

uint64_t Machine::StatusInterval(uint64_t now) const {
    const uint64_t t = now - modeSetTime_;
    const uint64_t frame = t / kFrameTicks;
    return frame * 2 + (t % kFrameTicks < kRetracePulseTicks ? 0 : 1);
}

uint64_t Machine::IntervalEnd(uint64_t interval) const {
    const uint64_t frame = interval / 2;
    return modeSetTime_ + frame * kFrameTicks + (interval % 2 == 0 ? kRetracePulseTicks : kFrameTicks);
}

uint16_t Machine::PortReadWord(uint16_t port) {
    if (port == 0x3DA) {
        EndDacBurst();
        return ReadInputStatus();
    }
    EndDacBurst();
    ++ports_.other;
    Log("port: read of %04Xh, which nothing answers", port);
    return 0xFFFF;
}

// The DAC: 3C8h sets the write index, 3C9h takes red, green and blue in turn, keeping 6 bits.
void Machine::PortWriteByte(uint16_t port, uint8_t value) {
    if (port == 0x3C8) {
        ++ports_.dacIndexWrites;
        if (burstFirst_ < 0) burstFirst_ = value;
        ++burstWrites_;
        dac_.writeIndex = value;
        dac_.component = 0;
        return;
    }
    if (port == 0x3C9) {
        ++ports_.dacDataWrites;
        if (burstFirst_ < 0) burstFirst_ = dac_.writeIndex;
        ++burstWrites_;
        dac_.rgb[dac_.writeIndex * 3 + dac_.component] = value & 0x3F;
        ++dac_.changes;
        if (++dac_.component == 3) {
            dac_.component = 0;
            ++dac_.writeIndex;
            ++burstColours_;
        }
        return;
    }
    EndDacBurst();
    ++ports_.other;
    Log("port: write of %02Xh to %04Xh, which nothing answers", value, port);
}

void Machine::EndDacBurst() {
    if (burstWrites_ == 0) return;
    Log("dac: burst of %llu writes from index %d, %llu colours completed",
        (unsigned long long)burstWrites_, burstFirst_, (unsigned long long)burstColours_);
    burstWrites_ = 0;
    burstColours_ = 0;
    burstFirst_ = -1;
}

void Machine::Interrupt(uint8_t number, qv7::InterruptRegs& r, uint16_t es, uint16_t ds) {
    EndDacBurst();
    const qv7::InterruptRegs in = r;
    char extra[160] = "";
    if (number == 0x31 && (r.eax & 0xFFFF) == 0x0300) DescribeCallStructure(r, es, extra);
    switch (number) {
        case 0x10: Int10(r); break;
        case 0x16: Int16(r); break;
        case 0x21: Int21(r); break;
        case 0x31: Int31(r, es); break;
        default: Log("int %02Xh: nothing answers", number); break;
    }
    Log("int %02Xh ax=%04Xh in: eax=%08X ebx=%08X ecx=%08X edx=%08X esi=%08X edi=%08X es=%04X "
        "ds=%04X out: eax=%08X ebx=%08X ecx=%08X edx=%08X esi=%08X edi=%08X cf=%u%s",
        number, in.eax & 0xFFFF, in.eax, in.ebx, in.ecx, in.edx, in.esi, in.edi, es, ds, r.eax,
        r.ebx, r.ecx, r.edx, r.esi, r.edi, r.carry ? 1 : 0, extra);
}

bool Machine::TypeKey(Keystroke key) {
    const int next = (keyboard_.tail + 1) % 16;
    if (next == keyboard_.head) return false;  // full: the BIOS beeps and drops the key
    keyboard_.slots[keyboard_.tail] = key;
    keyboard_.tail = next;
    return true;
}

bool Machine::KeyWaitingInBuffer() const { return keyboard_.head != keyboard_.tail; }

}  // namespace pc
