// The video BIOS's answers: the mode list of an S3 Trio64, its information blocks, the modes it
// sets, and its ROM.
#include "machine/vbe_bios.h"

#include <algorithm>
#include <cstring>

#include "seam/bios_records.h"

namespace pc {

namespace {

// Builds the bytes a program reads back from VBE calls, all from VbeMode records. StandardModeList
// makes such records from a compact table; the VideoBios methods work on the object's own `modes`
// list, to number the modes, describe one or decide whether one may be set. The fill methods write
// through a host pointer to the block, and FillControllerInfo uses es and di only for the
// real-mode far pointers it stores there. WriteRom must have run before a program follows a
// pointer into the ROM segment, to the VBE 1.x OEM string or the bank-switch stub.
constexpr uint32_t kRomSegment = 0xC000;  // the video BIOS ROM
constexpr uint32_t kOemStringOffset = 0x0100;
constexpr uint32_t kBankSwitchOffset = 0x0200;
// Counted in 64 KB units: 32 * 65536 is 2097152 bytes. The image page count in FillModeInfo rests
// on it too, so both answers change together.
constexpr uint32_t kTotalMemory64K = 32;  // the card reports 2 MB
constexpr const char* kOemString = "S3 Incorporated. Trio64";
constexpr const char* kVendorName = "S3 Incorporated.";
constexpr const char* kProductName = "Trio64";
constexpr const char* kProductRevision = "Rev 1.0";

enum MemoryModel : uint8_t { kText = 0, kPlanar = 3, kPackedPixel = 4, kDirectColour = 6 };

}  // namespace

std::vector<VbeMode> StandardModeList() {
    struct Row {
        uint16_t number, width, height;
        // 0 marks a text mode, whose width and height are in characters; 4 marks a planar mode.
        uint8_t bits;
    };
    // Graphics modes that fit 2 MB, in the order the card lists them, then its text modes.
    static const Row kRows[] = {
        {0x100, 640, 400, 8},   {0x101, 640, 480, 8},   {0x103, 800, 600, 8},
        {0x105, 1024, 768, 8},  {0x107, 1280, 1024, 8}, {0x10D, 320, 200, 15},
        {0x10E, 320, 200, 16},  {0x10F, 320, 200, 32},  {0x110, 640, 480, 15},
        {0x111, 640, 480, 16},  {0x112, 640, 480, 32},  {0x113, 800, 600, 15},
        {0x114, 800, 600, 16},  {0x115, 800, 600, 32},  {0x116, 1024, 768, 15},
        {0x117, 1024, 768, 16}, {0x102, 800, 600, 4},   {0x104, 1024, 768, 4},
        {0x106, 1280, 1024, 4}, {0x150, 320, 200, 8},   {0x151, 320, 240, 8},
        {0x152, 320, 400, 8},   {0x153, 320, 480, 8},   {0x160, 320, 240, 15},
        {0x161, 320, 400, 15},  {0x162, 320, 480, 15},  {0x165, 640, 400, 15},
        {0x170, 320, 240, 16},  {0x171, 320, 400, 16},  {0x172, 320, 480, 16},
        {0x175, 640, 400, 16},  {0x190, 320, 240, 32},  {0x191, 320, 400, 32},
        {0x192, 320, 480, 32},  {0x195, 640, 400, 32},  {0x120, 1600, 1200, 8},
        {0x108, 80, 60, 0},     {0x109, 132, 25, 0},    {0x10A, 132, 43, 0},
        {0x10B, 132, 50, 0},    {0x10C, 132, 60, 0},    {0x6A, 800, 600, 4},
    };
    std::vector<VbeMode> modes;
    for (const Row& row : kRows) {
        VbeMode m;
        m.number = row.number;
        m.width = row.width;
        m.height = row.height;
        m.text = row.bits == 0;
        // A text row's 0 becomes 4 bits per pixel but keeps one plane, so later code tells text by
        // `text` and planar modes by `planes`, not by the depth.
        m.bitsPerPixel = m.text ? 4 : row.bits;
        m.planes = row.bits == 4 ? 4 : 1;
        m.linear = !m.text && row.bits != 4;
        modes.push_back(m);
    }
    return modes;
}

// The ROM holds the OEM strings a VBE 1.x caller is pointed at, and a bank-switch stub (RETF).
void VideoBios::WriteRom(uint8_t* conventional) const {
    // Segment 0xC000 is linear 0xC0000, so the string lands at 0xC0100 and the stub at 0xC0200;
    // `conventional` must be the host memory behind linear 0 and reach past both.
    uint8_t* rom = conventional + kRomSegment * 16;
    // 55h AAh is the signature that marks an adapter ROM.
    rom[0] = 0x55;
    rom[1] = 0xAA;
    std::strcpy(reinterpret_cast<char*>(rom + kOemStringOffset), kOemString);
    rom[kBankSwitchOffset] = 0xCB;
}

// Only the low 14 bits count, so a request of 0x4101 with its flag bits still finds mode 0x101.
// The first match in list order wins, and the pointer leads into `modes`, so it lasts only while
// that vector is unchanged.
const VbeMode* VideoBios::FindMode(uint16_t number) const {
    for (const VbeMode& m : modes) {
        if ((m.number & 0x3FFF) == (number & 0x3FFF)) return &m;
    }
    return nullptr;
}

// The signature is overwritten first, so a caller must look for "VBE2" before the call and pass
// the result as `vbe2`. With it set, the block must also have room for the OEM data area.
void VideoBios::FillControllerInfo(uint8_t* block, bool vbe2, uint16_t es, uint16_t di) const {
    std::memcpy(block + qv7::kVbeInfoSignature, "VESA", 4);
    qv7::Put16(block + qv7::kVbeInfoVersion, 0x0200);
    qv7::Put32(block + qv7::kVbeInfoCapabilities, 0);  // a fixed 6-bit DAC, VGA compatible
    // The mode list goes into the block's reserved area, as VBE 2.0 BIOSes do.
    const size_t room = (qv7::kVbeInfoBytes - qv7::kVbeInfoReserved) / 2 - 1;
    // `room` already leaves out one word, so the end marker fits even when a long list is cut
    // short.
    const size_t count = std::min(room, modes.size());
    uint8_t* list = block + qv7::kVbeInfoReserved;
    for (size_t i = 0; i < count; ++i) qv7::Put16(list + 2 * i, modes[i].number);
    qv7::Put16(list + 2 * count, qv7::kModeListEnd);
    qv7::Put32(block + qv7::kVbeInfoVideoModePtr,
               uint32_t(es) << 16 | uint16_t(di + qv7::kVbeInfoReserved));
    qv7::Put16(block + qv7::kVbeInfoTotalMemory, kTotalMemory64K);
    if (vbe2) {
        // VBE 2.0 callers get the OEM strings in the block's OEM data area.
        qv7::Put16(block + qv7::kVbeInfoOemSoftwareRev, 0x0100);
        const char* strings[] = {kOemString, kVendorName, kProductName, kProductRevision};
        const uint32_t pointers[] = {qv7::kVbeInfoOemStringPtr, qv7::kVbeInfoOemVendorNamePtr,
                                     qv7::kVbeInfoOemProductNamePtr, qv7::kVbeInfoOemProductRevPtr};
        // Each string follows the last one's terminating zero: the four start 0, 24, 41 and 48
        // bytes into the OEM data. `strings` and `pointers` must stay in the same order.
        uint16_t at = qv7::kVbeInfoOemData;
        for (int i = 0; i < 4; ++i) {
            std::strcpy(reinterpret_cast<char*>(block + at), strings[i]);
            qv7::Put32(block + pointers[i], uint32_t(es) << 16 | uint16_t(di + at));
            at = uint16_t(at + std::strlen(strings[i]) + 1);
        }
    } else {
        qv7::Put32(block + qv7::kVbeInfoOemStringPtr, kRomSegment << 16 | kOemStringOffset);
    }
}

// The mode information block, written field by field.
void VideoBios::FillModeInfo(const VbeMode& m, uint8_t* b) const {
    // Fields not written below must read as zero, among them the colour masks of 4-bit and 8-bit
    // modes.
    std::memset(b, 0, qv7::kModeInfoBytes);
    // Rounds up to whole bytes: 15 bits gives 22 / 8 = 2.
    const uint32_t bytesPerPixel = (m.bitsPerPixel + 7) / 8;
    // Text takes two bytes a cell, character and attribute; a planar mode packs eight pixels into
    // a byte of each plane, so 800 wide gives 100.
    const uint32_t pitch = m.text          ? m.width * 2u
                           : m.planes == 4 ? m.width / 8u
                                           : m.width * bytesPerPixel;
    const uint32_t pageBytes = pitch * m.height;
    // Both values say supported and colour; 0x1B adds the graphics bit, and 0x0F the BIOS text
    // output bit instead. A linear graphics mode ends up as 0x9B.
    uint16_t attributes = m.text ? 0x000F : 0x001B;
    if (m.linear) attributes |= 0x0080;
    qv7::Put16(b + qv7::kModeInfoModeAttributes, attributes);
    b[qv7::kModeInfoWinAAttributes] = 0x07;  // exists, readable, writable
    b[qv7::kModeInfoWinBAttributes] = 0x00;
    qv7::Put16(b + qv7::kModeInfoWinGranularity, 64);
    qv7::Put16(b + qv7::kModeInfoWinSize, 64);
    qv7::Put16(b + qv7::kModeInfoWinASegment, m.text ? 0xB800 : 0xA000);
    qv7::Put16(b + qv7::kModeInfoWinBSegment, 0);
    qv7::Put32(b + qv7::kModeInfoWinFuncPtr, kRomSegment << 16 | kBankSwitchOffset);
    qv7::Put16(b + qv7::kModeInfoBytesPerScanLine, uint16_t(pitch));
    qv7::Put16(b + qv7::kModeInfoXResolution, m.width);
    qv7::Put16(b + qv7::kModeInfoYResolution, m.height);
    b[qv7::kModeInfoXCharSize] = 8;
    b[qv7::kModeInfoYCharSize] = 16;
    b[qv7::kModeInfoNumberOfPlanes] = m.planes;
    b[qv7::kModeInfoBitsPerPixel] = m.bitsPerPixel;
    b[qv7::kModeInfoNumberOfBanks] = 1;
    b[qv7::kModeInfoMemoryModel] = m.text                ? kText
                                   : m.planes == 4       ? kPlanar
                                   : m.bitsPerPixel <= 8 ? kPackedPixel
                                                         : kDirectColour;
    b[qv7::kModeInfoBankSize] = 0;
    // 640x480 at 8 bits takes 307200 bytes, so 6 pages fit and 5 is stored, the field being the
    // number of pages less one. 132x25 text gives 317 pages, which the cap holds to 255 so the
    // byte does not wrap.
    const uint32_t pages = pageBytes ? (kTotalMemory64K * 65536u) / pageBytes : 1;
    b[qv7::kModeInfoNumberOfImagePages] = uint8_t(std::min<uint32_t>(pages ? pages - 1 : 0, 255));
    b[qv7::kModeInfoReserved1] = 1;
    struct Masks {
        uint8_t bits, r, rPos, g, gPos, b, bPos, x, xPos;
    };
    static const Masks kMasks[] = {{15, 5, 10, 5, 5, 5, 0, 1, 15},
                                   {16, 5, 11, 6, 5, 5, 0, 0, 0},
                                   {24, 8, 16, 8, 8, 8, 0, 0, 0},
                                   {32, 8, 16, 8, 8, 8, 0, 8, 24}};
    for (const Masks& mk : kMasks) {
        // 15-bit and 16-bit pixels both fill two bytes, so the match is on the exact depth: 15 has
        // green 5 bits wide and a spare bit at 15, while 16 has green 6 wide and red moved up to
        // bit 11.
        if (mk.bits != m.bitsPerPixel || m.text) continue;
        b[qv7::kModeInfoRedMaskSize] = mk.r;
        b[qv7::kModeInfoRedFieldPosition] = mk.rPos;
        b[qv7::kModeInfoGreenMaskSize] = mk.g;
        b[qv7::kModeInfoGreenFieldPosition] = mk.gPos;
        b[qv7::kModeInfoBlueMaskSize] = mk.b;
        b[qv7::kModeInfoBlueFieldPosition] = mk.bPos;
        b[qv7::kModeInfoRsvdMaskSize] = mk.x;
        b[qv7::kModeInfoRsvdFieldPosition] = mk.xPos;
    }
    qv7::Put32(b + qv7::kModeInfoPhysBasePtr, m.linear ? kPhysicalFrameBuffer : 0);
}

// 4F02h: bit 14 asks for the linear frame buffer, which the mode must have.
const VbeMode* VideoBios::ModeToSet(uint16_t request) const {
    // Only decides and sets nothing; null means refused. 0x4101 gives the 640x480 mode, but 0x4102
    // is refused because a planar mode is not linear, though 0x0102 is accepted. Bit 15 is dropped
    // here, so keeping video memory is left to the caller, as are text modes.
    const VbeMode* m = FindMode(request & 0x3FFF);
    const bool wantLinear = request & 0x4000;
    if (!present || !m || m->text || (wantLinear && !m->linear)) return nullptr;
    return m;
}

}  // namespace pc
