// The records that the video BIOS and the DPMI host exchange with their callers in memory, laid
// out as VBE 2.0 and DPMI 0.9 lay them out: their sizes and the offsets of their fields, read
// and written with the little-endian accessors of format/little_endian.h. Both the program and
// the machine read them by these names.
#pragma once

#include <cstdint>

#include "format/little_endian.h"

namespace qv7 {

// The VBE controller information block (4F00h): 256 bytes, or 512 when the caller has put
// "VBE2" in its signature. Pointers are real-mode far pointers (segment << 16 | offset).
constexpr uint32_t kVbeInfoBytes = 256;
constexpr uint32_t kVbe2InfoBytes = 512;
constexpr uint32_t kVbeInfoSignature = 0x00;          // 4 bytes: "VESA" (or "VBE2" asked)
constexpr uint32_t kVbeInfoVersion = 0x04;            // 16 bits, BCD: 0200h
constexpr uint32_t kVbeInfoOemStringPtr = 0x06;       // far pointer
constexpr uint32_t kVbeInfoCapabilities = 0x0A;       // 32 bits
constexpr uint32_t kVbeInfoVideoModePtr = 0x0E;       // far pointer to the mode list
constexpr uint32_t kVbeInfoTotalMemory = 0x12;        // 16 bits, in 64 KB blocks
constexpr uint32_t kVbeInfoOemSoftwareRev = 0x14;     // 16 bits, BCD
constexpr uint32_t kVbeInfoOemVendorNamePtr = 0x16;   // far pointer
constexpr uint32_t kVbeInfoOemProductNamePtr = 0x1A;  // far pointer
constexpr uint32_t kVbeInfoOemProductRevPtr = 0x1E;   // far pointer
constexpr uint32_t kVbeInfoReserved = 0x22;           // 222 bytes
constexpr uint32_t kVbeInfoOemData = 0x100;           // 256 bytes, VBE 2.0 blocks only

// The mode list that VideoModePtr points at: 16-bit mode numbers up to this end marker.
constexpr uint16_t kModeListEnd = 0xFFFF;

// The VBE mode information block (4F01h): 256 bytes.
constexpr uint32_t kModeInfoBytes = 256;
constexpr uint32_t kModeInfoModeAttributes = 0x00;      // 16 bits
constexpr uint32_t kModeInfoWinAAttributes = 0x02;      // 8 bits
constexpr uint32_t kModeInfoWinBAttributes = 0x03;      // 8 bits
constexpr uint32_t kModeInfoWinGranularity = 0x04;      // 16 bits, in KB
constexpr uint32_t kModeInfoWinSize = 0x06;             // 16 bits, in KB
constexpr uint32_t kModeInfoWinASegment = 0x08;         // 16 bits
constexpr uint32_t kModeInfoWinBSegment = 0x0A;         // 16 bits
constexpr uint32_t kModeInfoWinFuncPtr = 0x0C;          // far pointer
constexpr uint32_t kModeInfoBytesPerScanLine = 0x10;    // 16 bits
constexpr uint32_t kModeInfoXResolution = 0x12;         // 16 bits
constexpr uint32_t kModeInfoYResolution = 0x14;         // 16 bits
constexpr uint32_t kModeInfoXCharSize = 0x16;           // 8 bits
constexpr uint32_t kModeInfoYCharSize = 0x17;           // 8 bits
constexpr uint32_t kModeInfoNumberOfPlanes = 0x18;      // 8 bits
constexpr uint32_t kModeInfoBitsPerPixel = 0x19;        // 8 bits
constexpr uint32_t kModeInfoNumberOfBanks = 0x1A;       // 8 bits
constexpr uint32_t kModeInfoMemoryModel = 0x1B;         // 8 bits
constexpr uint32_t kModeInfoBankSize = 0x1C;            // 8 bits, in KB
constexpr uint32_t kModeInfoNumberOfImagePages = 0x1D;  // 8 bits
constexpr uint32_t kModeInfoReserved1 = 0x1E;           // 8 bits, 1
constexpr uint32_t kModeInfoRedMaskSize = 0x1F;         // 8 bits each from here
constexpr uint32_t kModeInfoRedFieldPosition = 0x20;
constexpr uint32_t kModeInfoGreenMaskSize = 0x21;
constexpr uint32_t kModeInfoGreenFieldPosition = 0x22;
constexpr uint32_t kModeInfoBlueMaskSize = 0x23;
constexpr uint32_t kModeInfoBlueFieldPosition = 0x24;
constexpr uint32_t kModeInfoRsvdMaskSize = 0x25;
constexpr uint32_t kModeInfoRsvdFieldPosition = 0x26;
constexpr uint32_t kModeInfoDirectColorModeInfo = 0x27;
constexpr uint32_t kModeInfoPhysBasePtr = 0x28;         // 32-bit physical address
constexpr uint32_t kModeInfoOffScreenMemOffset = 0x2C;  // 32 bits
constexpr uint32_t kModeInfoOffScreenMemSize = 0x30;    // 16 bits, in KB
constexpr uint32_t kModeInfoReserved2 = 0x32;           // 206 bytes

// The DPMI real-mode call structure (0300h): 50 bytes, registers as the real-mode code sees them.
constexpr uint32_t kRealModeCallBytes = 50;
constexpr uint32_t kRealModeCallEdi = 0x00;  // 32 bits each up to EAX
constexpr uint32_t kRealModeCallEsi = 0x04;
constexpr uint32_t kRealModeCallEbp = 0x08;
constexpr uint32_t kRealModeCallReserved = 0x0C;
constexpr uint32_t kRealModeCallEbx = 0x10;
constexpr uint32_t kRealModeCallEdx = 0x14;
constexpr uint32_t kRealModeCallEcx = 0x18;
constexpr uint32_t kRealModeCallEax = 0x1C;
constexpr uint32_t kRealModeCallFlags = 0x20;  // 16 bits each from here
constexpr uint32_t kRealModeCallEs = 0x22;
constexpr uint32_t kRealModeCallDs = 0x24;
constexpr uint32_t kRealModeCallFs = 0x26;
constexpr uint32_t kRealModeCallGs = 0x28;
constexpr uint32_t kRealModeCallIp = 0x2A;
constexpr uint32_t kRealModeCallCs = 0x2C;
constexpr uint32_t kRealModeCallSp = 0x2E;
constexpr uint32_t kRealModeCallSs = 0x30;

static_assert(kVbeInfoOemData + 256 == kVbe2InfoBytes && kVbeInfoReserved + 222 == kVbeInfoBytes);
static_assert(kModeInfoReserved2 + 206 == kModeInfoBytes);
static_assert(kRealModeCallSs + 2 == kRealModeCallBytes);

}  // namespace qv7
