// An emulated PC that answers the platform seam: conventional memory with a DPMI host, a VBE 2.0
// video BIOS, 4 MB of video memory, the VGA DAC and input status register, the BIOS keyboard,
// the DOS console status and a bounded heap. It knows nothing of the program it runs.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "src/video/platform.h"

namespace pc {

// VGA 640x480 timing: 25.175 MHz dot clock, 800 dots by 525 lines a frame (59.94 Hz), and a
// vertical sync pulse of 2 lines, during which bit 3 of 3DAh reads set. Time counts dots.
constexpr uint64_t kDotClockHz = 25175000;
constexpr uint64_t kFrameTicks = 800 * 525;
constexpr uint64_t kRetracePulseTicks = 800 * 2;

constexpr uint32_t kConventionalBytes = 1 << 20;
constexpr uint32_t kVideoMemoryBytes = 4 << 20;
constexpr uint32_t kVisibleBytes = 640 * 480;
constexpr uint32_t kDacBytes = 768;

// One entry of the video BIOS's mode list.
struct VbeMode {
    uint16_t number = 0;
    uint16_t width = 0, height = 0;
    uint8_t bitsPerPixel = 8;
    uint8_t planes = 1;
    bool linear = true;   // PhysBasePtr is given (a linear frame buffer exists)
    bool answers = true;  // 4F01h fills the mode information block
    bool text = false;
};

// The mode list of an S3 Trio64 with 2 MB, as PC emulators present it.
std::vector<VbeMode> StandardModeList();

struct MachineConfig {
    std::vector<VbeMode> modes = StandardModeList();
    bool vbePresent = true;      // false: a plain VGA BIOS, 4F00h and 4F01h fill nothing
    bool mappingFails = false;   // DPMI 0800h answers with the carry flag set
    uint64_t refuseAlloc = 0;    // the program's N-th heap request is refused (0: none)
    uint64_t heapLimit = UINT64_MAX;  // bytes the program may hold at once
    FILE* log = nullptr;         // the machine's log, or none
};

struct Keystroke {
    uint8_t scan = 0;
    uint8_t ascii = 0;
};

class Machine;

// What a host provides: the clock, waiting, and being told of mode changes and retraces.
class Host {
public:
    virtual ~Host() = default;
    virtual uint64_t Now() = 0;                  // the current time, in dots
    virtual void WaitUntil(uint64_t time) = 0;   // returns once Now() >= time (jump or sleep)
    virtual void WaitForKey(Machine& m) = 0;     // the program blocks on an empty key buffer
    virtual void ModeChanged(Machine& m, bool graphics) = 0;
    virtual void RetraceStarted(Machine& m, uint64_t n) = 0;  // n counts from the mode set
};

class Machine {
public:
    Machine(MachineConfig config, Host& host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Answers to the seam.
    void Interrupt(uint8_t number, qv7::InterruptRegs& regs, uint16_t es, uint16_t ds);
    uint16_t PortReadWord(uint16_t port);
    void PortWriteByte(uint16_t port, uint8_t value);
    uint8_t* Translate(uint32_t linear, uint32_t size);  // ends the run on a page fault
    uint32_t LinearOf(const void* pointer, uint32_t size);
    void* HeapAlloc(uint32_t size);
    void HeapFree(void* block);
    static constexpr uint16_t kDataSelector = 0x0168;

    // For hosts.
    bool TypeKey(Keystroke key);  // false when the buffer is full and the key is dropped
    bool KeyWaitingInBuffer() const;
    bool Graphics() const { return graphics_; }
    const uint8_t* Visible() const { return vram_.data(); }
    const uint8_t* Dac() const { return dac_.rgb; }
    uint64_t DacChanges() const { return dac_.changes; }  // grows whenever the DAC is written
    uint64_t Retraces() const { return retrace_; }        // retrace starts since the mode set
    uint64_t RetraceStartTime(uint64_t n) const { return modeSetTime_ + n * kFrameTicks; }
    void AdvanceTo(uint64_t time);  // lets time pass, announcing each retrace start on the way
    uint64_t HeapInUse() const { return heapInUse_; }
    uint64_t HeapRequests() const { return heapRequests_; }
    uint64_t HeapBlocks() const { return heapBlocks_.size(); }
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogSummary();  // port counts and what the heap still holds
    static constexpr int kFaultStatus = 125;  // a run the machine had to stop
    static constexpr uint32_t kPhysicalFrameBuffer = 0xC0000000;
    static constexpr uint32_t kCallStructureBytes = 50;

    // Counts of port traffic.
    struct PortCounts {
        uint64_t statusReads = 0, dacIndexWrites = 0, dacDataWrites = 0, other = 0;
    };
    const PortCounts& Ports() const { return ports_; }

private:
    struct DacState {  // the VGA DAC: 256 registers of three 6-bit components
        uint8_t rgb[kDacBytes] = {};
        uint8_t writeIndex = 0;
        uint8_t component = 0;
        uint64_t changes = 0;
    };
    struct Keyboard {  // the BIOS buffer: 16 slots, one always free, so 15 keystrokes
        Keystroke slots[16];
        int head = 0, tail = 0;
    };
    struct Block {  // a conventional-memory block of the DPMI host
        uint16_t segment, paragraphs, selector;
    };
    struct Window {  // a range of linear addresses and the host memory behind it
        uint32_t linear, size;
        uint8_t* host;
    };
    struct HeapBlock {
        void* pointer;
        uint32_t size;
    };

    void Int10(qv7::InterruptRegs& r);
    void Int16(qv7::InterruptRegs& r);
    void Int21(qv7::InterruptRegs& r);
    void Int31(qv7::InterruptRegs& r, uint16_t es);
    void RealModeInt10(uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint16_t es, uint32_t edi);
    void VbeControllerInfo(uint16_t es, uint16_t di, uint32_t& eax);
    void VbeModeInfo(uint16_t mode, uint16_t es, uint16_t di, uint32_t& eax);
    void VbeSetMode(uint16_t mode, uint32_t& eax);
    const VbeMode* FindMode(uint16_t number) const;
    void LoadStandardPalette();
    void WriteRom();
    void EndDacBurst();
    void Sync();
    uint16_t ReadInputStatus();
    uint64_t StatusInterval(uint64_t now) const;
    uint64_t IntervalEnd(uint64_t interval) const;
    void DescribeCallStructure(const qv7::InterruptRegs& r, uint16_t es, char* out);
    void Fault(const char* what, uint32_t linear);

    MachineConfig config_;
    Host& host_;
    std::vector<uint8_t> conventional_;
    std::vector<uint8_t> vram_;
    DacState dac_;
    Keyboard keyboard_;
    std::vector<Block> blocks_;
    std::vector<Window> mappings_;
    std::vector<Window> aliases_;
    std::vector<HeapBlock> heapBlocks_;
    uint16_t nextSelector_ = 0x0170;
    uint32_t nextMapping_ = 0xE0000000;
    uint32_t nextAlias_ = 0x40000000;
    uint64_t heapInUse_ = 0, heapRequests_ = 0;
    bool graphics_ = false;
    uint64_t modeSetTime_ = 0;
    uint64_t retrace_ = 0;
    PortCounts ports_;
    uint64_t lastStatusInterval_ = UINT64_MAX;
    uint64_t burstWrites_ = 0;
    uint64_t burstColours_ = 0;
    int burstFirst_ = -1;
};

// Binds the seam to `machine` (null unbinds): the program's calls reach it from then on.
void Install(Machine* machine);

// The keys a host can type: names (Esc, Up, Down, PgUp, PgDn, Home, End, Enter, Space, F1-F12,
// letters, digits) or a scan code in hex ("0x48"). False when the name is unknown.
bool KeyByName(const std::string& name, Keystroke& key);

}  // namespace pc
