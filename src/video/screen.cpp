// The linear-frame-buffer mode: the VBE mode search, the DPMI services behind it, the mapping of
// the frame buffer, and the return to text mode.
#include "src/video/screen.h"

#include <cstring>

#include "seam/bios_records.h"
#include "seam/platform.h"

namespace qv7 {

namespace {

constexpr uint32_t kModeBlockBytes = 0x8100;        // room for a 256-byte block on a 4 KB boundary
constexpr uint32_t kFrameBufferMapping = 0x400000;  // 4 MB
constexpr uint16_t kLinearFrameBufferBit = 0x4000;
constexpr uint16_t kTextMode = 3;

// Issues real-mode interrupt 10h through DPMI 0300h with EAX, ECX and ES as given and every
// other field of the call structure 0.
void RealModeVideoCall(uint32_t eax, uint32_t ecx, uint32_t buffer) {
    uint8_t call[kRealModeCallBytes];
    std::memset(call, 0, sizeof call);
    Put32(call + kRealModeCallEcx, ecx);
    Put32(call + kRealModeCallEax, eax);
    Put16(call + kRealModeCallEs, uint16_t(buffer / 16));
    InterruptRegs r{};
    r.eax = 0x0300;
    r.ebx = 0x0010;  // real-mode interrupt 10h, no flags
    r.ecx = 0;       // no stack words copied
    r.edi = PointerToLinear(call, kRealModeCallBytes);
    CallInterruptSegs(0x31, &r, DataSelector(), DataSelector());
}

}  // namespace

uint32_t SetVbeMode(uint16_t mode) {
    InterruptRegs r{};
    r.eax = 0x4F02;
    r.ebx = mode;
    CallInterrupt(0x10, &r);
    return r.eax;
}

void GetVbeInfo(uint32_t buffer) {
    RealModeVideoCall(0x4F00, 0, buffer);
}

void GetModeInfo(uint32_t buffer, uint16_t mode) {
    RealModeVideoCall(0x4F01, mode, buffer);
}

// Allocates conventional memory; the block's first 4 bytes keep its selector for DosFree.
uint32_t DosAlloc(uint32_t size) {
    InterruptRegs r{};
    r.eax = 0x0100;
    r.ebx = (size + 31) / 16;
    CallInterrupt(0x31, &r);
    if (r.carry) return 0;
    const uint32_t start = (r.eax & 0xFFFF) * 16;
    Put32(LinearToPointer(start, 4), r.edx);
    return start + 16;
}

void DosFree(uint32_t address) {
    InterruptRegs r{};
    r.eax = 0x0101;
    r.edx = Get32(LinearToPointer(address - 16, 4));
    CallInterrupt(0x31, &r);
}

uint32_t MapPhysical(uint32_t physical, uint32_t size) {
    InterruptRegs r{};
    r.eax = 0x0800;
    r.ebx = physical >> 16;
    r.ecx = physical & 0xFFFF;
    r.esi = size >> 16;
    r.edi = size & 0xFFFF;
    CallInterrupt(0x31, &r);
    if (r.carry) return 0;
    return (r.ebx & 0xFFFF) << 16 | (r.ecx & 0xFFFF);
}

void UnmapPhysical(uint32_t linear) {
    InterruptRegs r{};
    r.eax = 0x0801;
    r.ebx = linear >> 16;
    r.ecx = linear & 0xFFFF;
    CallInterrupt(0x31, &r);
}

// Finds a width x height mode of 8 bits per pixel with a linear frame buffer, maps the frame
// buffer and sets the mode. Returns the frame buffer, or null when no mode was set up.
uint8_t* InitScreen(int width, int height) {
    uint32_t frameBuffer = 0;
    uint16_t chosenMode = 0;

    const uint32_t controllerInfo = DosAlloc(kVbe2InfoBytes);
    if (!controllerInfo) return nullptr;
    uint8_t* info = LinearToPointer(controllerInfo, kVbe2InfoBytes);
    std::memset(info, 0, kVbe2InfoBytes);
    std::memcpy(info + kVbeInfoSignature, "VBE2", 4);
    GetVbeInfo(controllerInfo);

    const uint32_t modeBlock = DosAlloc(kModeBlockBytes);
    if (!modeBlock) {
        DosFree(controllerInfo);
        return nullptr;
    }
    const uint32_t modeInfo = (modeBlock + 4095) & ~4095u;
    uint8_t* mode = LinearToPointer(modeInfo, kModeInfoBytes);

    // A BIOS without VBE leaves the mode list pointer at 0000h:0000h: no list at all.
    const uint32_t videoModePtr = Get32(info + kVbeInfoVideoModePtr);
    const uint32_t modeList = (videoModePtr >> 16) * 16 + (videoModePtr & 0xFFFF);
    for (uint16_t i = 0; videoModePtr != 0; ++i) {
        const uint16_t entry = Get16(LinearToPointer(modeList + 2u * i, 2));
        if (entry == kModeListEnd) break;
        std::memset(mode, 0, kModeInfoBytes);
        GetModeInfo(modeInfo, entry);
        const uint32_t physBase = Get32(mode + kModeInfoPhysBasePtr);
        if (physBase == 0) continue;
        if (mode[kModeInfoBitsPerPixel] != 8) continue;
        if (mode[kModeInfoNumberOfPlanes] != 1) continue;
        if (Get16(mode + kModeInfoXResolution) != uint16_t(width)) continue;
        if (Get16(mode + kModeInfoYResolution) != uint16_t(height)) continue;
        frameBuffer = MapPhysical(physBase, kFrameBufferMapping);
        chosenMode = entry | kLinearFrameBufferBit;
        break;
    }

    DosFree(modeBlock);
    DosFree(controllerInfo);
    if (!frameBuffer) return nullptr;
    SetVbeMode(chosenMode);
    return LinearToPointer(frameBuffer, kFrameBufferMapping);
}

// Returns to text mode 3 through VBE and releases the frame buffer mapping.
void CloseScreen(uint8_t* frameBuffer) {
    SetVbeMode(kTextMode);
    UnmapPhysical(PointerToLinear(frameBuffer, kFrameBufferMapping));
}

}  // namespace qv7
