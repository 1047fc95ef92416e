// An emulated PC that answers the platform seam, wired from its devices: memory and the heap,
// the DPMI host, the video BIOS, the VGA and the BIOS keyboard. It dispatches the program's
// interrupts and port accesses to them and keeps a log. It knows nothing of the program it runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "machine/dos_files.h"
#include "machine/dpmi.h"
#include "machine/keyboard.h"
#include "machine/memory.h"
#include "machine/vbe_bios.h"
#include "machine/vga.h"
#include "machine/write_watch.h"
#include "seam/platform.h"

namespace pc {

struct MachineConfig {
    std::vector<VbeMode> modes = StandardModeList();
    bool vbePresent = true;           // false: a plain VGA BIOS, 4F00h and 4F01h fill nothing
    bool mappingFails = false;        // DPMI 0800h answers with the carry flag set
    uint64_t refuseAlloc = 0;         // the program's N-th heap request is refused (0: none)
    uint64_t heapLimit = UINT64_MAX;  // bytes the program may hold at once
    uint32_t extendedMegabytes = kDefaultExtendedMegabytes;  // the heap lives in it
    FILE* log = nullptr;                                     // the machine's log, or none
    // A runner that runs many programs in one process: the program's exit and a fault throw
    // RunEnded back to it instead of ending the process.
    bool endsUnwind = false;
};

// How a run ended, for a runner that asked for ends to unwind (MachineConfig::endsUnwind).
struct RunEnded {
    int status;  // the program's exit status, or Machine::kFaultStatus
    bool fault;  // the machine stopped the run
};

class Machine;

// What a host provides: the clock, waiting, and being told of mode changes and retraces.
class Host {
  public:
    virtual ~Host() = default;
    virtual uint64_t Now() = 0;                 // the current time, in dots
    virtual void WaitUntil(uint64_t time) = 0;  // returns once Now() >= time (jump or sleep)
    virtual void WaitForKey(Machine& m) = 0;    // the program blocks on an empty key buffer
    virtual void ModeChanged(Machine& m, bool graphics) = 0;
    virtual void RetraceStarted(Machine& m, uint64_t n) = 0;  // n counts from the mode set
    virtual bool Ending() { return false; }                   // the run is being ended from outside
};

class Machine {
  public:
    Machine(MachineConfig config, Host& host);  // DOS's files: the host's current directory
    Machine(MachineConfig config, Host& host, Drive& drive);  // DOS's files: those of `drive`
    ~Machine();  // closes the files a run left open; the heap and the mappings go with it
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Answers to the seam.
    void Interrupt(uint8_t number, qv7::InterruptRegs& regs, uint16_t es, uint16_t ds);
    uint16_t PortReadWord(uint16_t port);
    void PortWriteByte(uint16_t port, uint8_t value);
    uint8_t* Translate(uint32_t linear, uint32_t size);  // ends the run on a page fault
    uint32_t LinearOf(const void* pointer, uint32_t size) {
        return memory_.LinearOf(pointer, size);
    }
    void* HeapAlloc(uint32_t size);
    void HeapFree(void* block);
    DosFiles& Files() { return files_; }  // the run-time's files, closed at the end of the run
    // A data file with nothing to read yet is waited for at most this long, the machine's time
    // going on, with one line on stderr; then (or once the host's run ends) it is unreadable.
    static constexpr int kFileWaitSeconds = 3;
    [[noreturn]] void Exit(int status);
    // Ends the run as the program's exit with `end` would: for a host that stops it.
    [[noreturn]] void End(const RunEnded& end);

    // For hosts.
    bool TypeKey(Keystroke key) { return keyboard_.Type(key); }  // false: dropped, buffer full
    bool KeyWaitingInBuffer() const { return keyboard_.Waiting(); }
    bool Graphics() const { return vga_.graphics; }
    VisiblePicture Picture() const {  // what the screen shows now
        return {kVisibleWidth, kVisibleHeight, vga_.memory.data(), vga_.dac.rgb, vga_.dac.changes};
    }
    // A host that compares each picture with the one it showed: the rows the program may have
    // written since it last saw one (WatchVideoWrites, where the host's pages can be protected),
    // and its word that it has seen this one.
    void WatchVideoWrites() { watch_.Start(vga_.memory.data()); }
    VisiblePicture WatchedPicture() {
        VisiblePicture p = Picture();
        p.rows = watch_.Rows();
        return p;
    }
    void PictureSeen() { watch_.Looked(); }
    // A read from a file into `dest` writes there without the program's own stores.
    void BeforeFileRead(const void* dest, uint32_t size) { watch_.Writing(dest, size); }
    uint64_t Retraces() const { return vga_.retraces; }  // retrace starts since the mode set
    uint64_t RetraceStartTime(uint64_t n) const { return vga_.RetraceStartTime(n); }
    void AdvanceTo(uint64_t time);  // lets time pass, announcing each retrace start on the way
    uint64_t HeapInUse() const { return heap_.inUse; }
    uint64_t HeapRequests() const { return heap_.requests; }
    uint64_t HeapBlocks() const { return heap_.blocks.size(); }
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogSummary();                        // port counts and what the heap still holds
    static constexpr int kFaultStatus = 125;  // a run the machine had to stop

    // Counts of port traffic.
    struct PortCounts {
        uint64_t statusReads = 0, dacIndexWrites = 0, dacDataWrites = 0, other = 0;
    };
    const PortCounts& Ports() const { return ports_; }

  private:
    // The wait for a file that has nothing to read yet.
    class FileWaiter : public FileWait {
      public:
        explicit FileWaiter(Machine& machine) : machine_(machine) {}
        bool LookAgain(const char* name, int looks) override;

      private:
        Machine& machine_;
        std::chrono::steady_clock::time_point since_;
    };

    // A port a device answers: reads give a word, writes take a byte (null: not answered that
    // way). Each access is counted in `count`; DAC writes run on as one burst in the log.
    struct PortHandler {
        uint16_t port;
        uint16_t (Machine::*read)();
        void (Machine::*write)(uint8_t value);
        uint64_t PortCounts::*count;
        bool dacBurst;
    };
    struct PortTable {
        const PortHandler* handlers;
        size_t count;
    };
    // A function of an interrupt that a device answers, with the registers and ES of the call.
    struct Service {
        uint16_t function;
        void (Machine::*answer)(qv7::InterruptRegs& r, uint16_t es);
    };
    // An interrupt a device owns: its functions, chosen by AH or by AX, and what a function it
    // does not have is told (a log line with the function's number) and given.
    struct Vector {
        uint8_t number;
        bool realMode;             // reached through DPMI 0300h
        bool functionInAh;         // AH chooses the function, else AX
        bool clearsCarry;          // the carry flag is cleared before any function
        const char* unanswered;    // printf format of the log line, with the function
        uint16_t unansweredError;  // non-zero: returned in AX with the carry flag set
        const Service* services;
        size_t count;
    };
    // The devices' ports and interrupts, each table in its device's file; Machine wires them.
    static const PortTable kVgaPorts;
    static const Vector kVideoBios, kRealModeVideoBios, kKeyboardBios, kDosConsole, kDpmiHost;
    const PortHandler* FindPort(uint16_t port) const;
    const Vector* FindVector(uint8_t number, bool realMode) const;
    void Dispatch(const Vector& vector, qv7::InterruptRegs& r, uint16_t es);

    // The VGA (vga_ports.cpp).
    uint16_t ReadInputStatus();
    void WriteDacIndex(uint8_t value);
    void WriteDacData(uint8_t value);
    // The video BIOS (video_bios_services.cpp).
    void VbeControllerInfo(qv7::InterruptRegs& r, uint16_t es);
    void VbeModeInfo(qv7::InterruptRegs& r, uint16_t es);
    void VbeSetMode(qv7::InterruptRegs& r, uint16_t es);
    // The BIOS keyboard (keyboard_services.cpp).
    void ReadKeystroke(qv7::InterruptRegs& r, uint16_t es);
    void PeekKeystroke(qv7::InterruptRegs& r, uint16_t es);
    void ShiftFlags(qv7::InterruptRegs& r, uint16_t es);
    // DOS's console (dos_console.cpp).
    void InputStatus(qv7::InterruptRegs& r, uint16_t es);
    // The DPMI host (dpmi_services.cpp).
    void AllocateDosMemory(qv7::InterruptRegs& r, uint16_t es);
    void FreeDosMemory(qv7::InterruptRegs& r, uint16_t es);
    void SimulateRealModeInterrupt(qv7::InterruptRegs& r, uint16_t es);
    void MapPhysicalAddress(qv7::InterruptRegs& r, uint16_t es);
    void FreePhysicalMapping(qv7::InterruptRegs& r, uint16_t es);

    // A service's answer in AX; a failure is that with the carry flag set.
    static void SetAx(qv7::InterruptRegs& r, uint16_t ax) { r.eax = (r.eax & 0xFFFF0000u) | ax; }
    static void Fail(qv7::InterruptRegs& r, uint16_t code) {
        SetAx(r, code);
        r.carry = 1;
    }
    void RealModeCall(uint8_t number, uint8_t* call);
    void EndDacBurst();
    void Sync();
    void DescribeCallStructure(const qv7::InterruptRegs& r, uint16_t es, char* out);
    [[noreturn]] void Fault(const char* what, uint32_t linear);

    Host& host_;
    FILE* log_;
    bool endsUnwind_;
    Memory memory_;
    Heap heap_;
    DpmiHost dpmi_;
    VideoBios videoBios_;
    Vga vga_;
    WriteWatch watch_;  // after vga_: the protection goes before the memory
    Keyboard keyboard_;
    PortCounts ports_;
    FileWaiter fileWait_{*this};
    DosFiles files_;
};

// Binds the seam to `machine` (null unbinds): the program's calls reach it from then on.
void Install(Machine* machine);

}  // namespace pc
