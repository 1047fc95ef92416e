// The video BIOS: VBE 2.0 functions 4F00h (controller information), 4F01h (mode information)
// and 4F02h (set mode), the mode list of an S3 Trio64 and the VGA's standard palette.
#include <cstring>

#include "machine/little_endian.h"
#include "machine/machine.h"

namespace pc {

namespace {

constexpr uint32_t kRomSegment = 0xC000;  // the video BIOS ROM
constexpr uint32_t kOemStringOffset = 0x0100;
constexpr uint32_t kBankSwitchOffset = 0x0200;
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
        uint8_t bits;
    };
    // Graphics modes that fit 2 MB, in the order the card lists them, then its text modes.
    static const Row kRows[] = {
        {0x100, 640, 400, 8},    {0x101, 640, 480, 8},    {0x103, 800, 600, 8},
        {0x105, 1024, 768, 8},   {0x107, 1280, 1024, 8},  {0x10D, 320, 200, 15},
        {0x10E, 320, 200, 16},   {0x10F, 320, 200, 32},   {0x110, 640, 480, 15},
        {0x111, 640, 480, 16},   {0x112, 640, 480, 32},   {0x113, 800, 600, 15},
        {0x114, 800, 600, 16},   {0x115, 800, 600, 32},   {0x116, 1024, 768, 15},
        {0x117, 1024, 768, 16},  {0x102, 800, 600, 4},    {0x104, 1024, 768, 4},
        {0x106, 1280, 1024, 4},  {0x150, 320, 200, 8},    {0x151, 320, 240, 8},
        {0x152, 320, 400, 8},    {0x153, 320, 480, 8},    {0x160, 320, 240, 15},
        {0x161, 320, 400, 15},   {0x162, 320, 480, 15},   {0x165, 640, 400, 15},
        {0x170, 320, 240, 16},   {0x171, 320, 400, 16},   {0x172, 320, 480, 16},
        {0x175, 640, 400, 16},   {0x190, 320, 240, 32},   {0x191, 320, 400, 32},
        {0x192, 320, 480, 32},   {0x195, 640, 400, 32},   {0x120, 1600, 1200, 8},
        {0x108, 80, 60, 0},      {0x109, 132, 25, 0},     {0x10A, 132, 43, 0},
        {0x10B, 132, 50, 0},     {0x10C, 132, 60, 0},     {0x6A, 800, 600, 4},
    };
    std::vector<VbeMode> modes;
    for (const Row& row : kRows) {
        VbeMode m;
        m.number = row.number;
        m.width = row.width;
        m.height = row.height;
        m.text = row.bits == 0;
        m.bitsPerPixel = m.text ? 4 : row.bits;
        m.planes = row.bits == 4 ? 4 : 1;
        m.linear = !m.text && row.bits != 4;
        modes.push_back(m);
    }
    return modes;
}

// The VGA's palette after a mode set: 16 colours, 16 greys, 216 hues in three brightnesses
// and three saturations, 8 black.
void Machine::LoadStandardPalette() {
    static const uint8_t kEga[16][3] = {
        {0, 0, 0},       {0, 0, 42},      {0, 42, 0},      {0, 42, 42},
        {42, 0, 0},      {42, 0, 42},     {42, 21, 0},     {42, 42, 42},
        {21, 21, 21},    {21, 21, 63},    {21, 63, 21},    {21, 63, 63},
        {63, 21, 21},    {63, 21, 63},    {63, 63, 21},    {63, 63, 63}};
    static const uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    static const uint8_t kLevels[9][5] = {
        {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63},  {45, 49, 54, 58, 63},
        {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28},  {20, 22, 24, 26, 28},
        {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},   {11, 12, 13, 15, 16}};
    // The 24 hues, blue round through magenta, red, yellow, green and cyan, as level indices.
    static const uint8_t kHue[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4}};
    uint8_t* p = dac_.rgb;
    for (const auto& c : kEga) p = std::copy(c, c + 3, p);
    for (uint8_t g : kGrey) p = std::fill_n(p, 3, g);
    for (const auto& levels : kLevels) {
        for (const auto& h : kHue) {
            for (int c = 0; c < 3; ++c) *p++ = levels[h[c]];
        }
    }
    std::fill(p, dac_.rgb + kDacBytes, 0);
    ++dac_.changes;
}

// The ROM holds the OEM strings a VBE 1.x caller is pointed at, and a bank-switch stub (RETF).
void Machine::WriteRom() {
    uint8_t* rom = conventional_.data() + kRomSegment * 16;
    rom[0] = 0x55;
    rom[1] = 0xAA;
    std::strcpy(reinterpret_cast<char*>(rom + kOemStringOffset), kOemString);
    rom[kBankSwitchOffset] = 0xCB;
}

const VbeMode* Machine::FindMode(uint16_t number) const {
    for (const VbeMode& m : config_.modes) {
        if ((m.number & 0x3FFF) == (number & 0x3FFF)) return &m;
    }
    return nullptr;
}

// Protected-mode interrupt 10h: only the functions that pass no buffer are answered here.
void Machine::Int10(qv7::InterruptRegs& r) {
    uint32_t eax = r.eax, ebx = r.ebx, ecx = r.ecx;
    if ((eax & 0xFFFF) == 0x4F02) {
        VbeSetMode(uint16_t(ebx), eax);
    } else {
        Log("int 10h: function %04Xh is not answered in protected mode", eax & 0xFFFF);
    }
    r.eax = eax;
    r.ebx = ebx;
    r.ecx = ecx;
}

// Real-mode interrupt 10h, reached through DPMI 0300h, with its buffer at ES:DI.
void Machine::RealModeInt10(uint32_t& eax, uint32_t& ebx, uint32_t& ecx, uint16_t es,
                            uint32_t edi) {
    switch (eax & 0xFFFF) {
        case 0x4F00: VbeControllerInfo(es, uint16_t(edi), eax); break;
        case 0x4F01: VbeModeInfo(uint16_t(ecx), es, uint16_t(edi), eax); break;
        case 0x4F02: VbeSetMode(uint16_t(ebx), eax); break;
        default: Log("real-mode int 10h: function %04Xh is not answered", eax & 0xFFFF); break;
    }
}

void Machine::VbeControllerInfo(uint16_t es, uint16_t di, uint32_t& eax) {
    if (!config_.vbePresent) return;  // a plain VGA BIOS leaves AX as it was: unsupported
    uint8_t* block = Translate(uint32_t(es) * 16 + di, 256);
    const bool vbe2 = std::memcmp(block, "VBE2", 4) == 0;
    if (vbe2) block = Translate(uint32_t(es) * 16 + di, 512);
    std::memcpy(block, "VESA", 4);
    Put16(block + 4, 0x0200);
    Put32(block + 10, 0);  // capabilities: a fixed 6-bit DAC, VGA compatible
    // The mode list goes into the block's reserved area, as VBE 2.0 BIOSes do.
    const size_t room = (256 - 34) / 2 - 1;
    const size_t count = std::min(room, config_.modes.size());
    for (size_t i = 0; i < count; ++i) Put16(block + 34 + 2 * i, config_.modes[i].number);
    Put16(block + 34 + 2 * count, 0xFFFF);
    Put32(block + 14, uint32_t(es) << 16 | uint16_t(di + 34));
    Put16(block + 18, kTotalMemory64K);
    if (vbe2) {
        // VBE 2.0 callers get the OEM strings in the block's OEM data area.
        Put16(block + 20, 0x0100);
        const char* strings[] = {kOemString, kVendorName, kProductName, kProductRevision};
        const int pointerOffsets[] = {6, 22, 26, 30};
        uint16_t at = 256;
        for (int i = 0; i < 4; ++i) {
            std::strcpy(reinterpret_cast<char*>(block + at), strings[i]);
            Put32(block + pointerOffsets[i], uint32_t(es) << 16 | uint16_t(di + at));
            at = uint16_t(at + std::strlen(strings[i]) + 1);
        }
    } else {
        Put32(block + 6, kRomSegment << 16 | kOemStringOffset);
    }
    eax = (eax & 0xFFFF0000u) | 0x004F;
}

// The mode information block, laid out as VBE 2.0 lays it out.
void Machine::VbeModeInfo(uint16_t number, uint16_t es, uint16_t di, uint32_t& eax) {
    if (!config_.vbePresent) return;
    const VbeMode* m = FindMode(number);
    if (!m || !m->answers) {
        eax = (eax & 0xFFFF0000u) | 0x014F;
        return;
    }
    uint8_t* b = Translate(uint32_t(es) * 16 + di, 256);
    std::memset(b, 0, 256);
    const uint32_t bytesPerPixel = (m->bitsPerPixel + 7) / 8;
    const uint32_t pitch = m->text ? m->width * 2u
                           : m->planes == 4 ? m->width / 8u
                                            : m->width * bytesPerPixel;
    const uint32_t pageBytes = pitch * m->height;
    uint16_t attributes = m->text ? 0x000F : 0x001B;
    if (m->linear) attributes |= 0x0080;
    Put16(b + 0x00, attributes);
    b[0x02] = 0x07;  // window A: exists, readable, writable
    b[0x03] = 0x00;
    Put16(b + 0x04, 64);  // granularity in KB
    Put16(b + 0x06, 64);  // window size in KB
    Put16(b + 0x08, m->text ? 0xB800 : 0xA000);
    Put16(b + 0x0A, 0);
    Put32(b + 0x0C, kRomSegment << 16 | kBankSwitchOffset);
    Put16(b + 0x10, pitch);
    Put16(b + 0x12, m->width);
    Put16(b + 0x14, m->height);
    b[0x16] = 8;   // character cell
    b[0x17] = 16;
    b[0x18] = m->planes;
    b[0x19] = m->bitsPerPixel;
    b[0x1A] = 1;  // banks
    b[0x1B] = m->text ? kText : m->planes == 4 ? kPlanar : m->bitsPerPixel <= 8 ? kPackedPixel
                                                                                 : kDirectColour;
    b[0x1C] = 0;  // bank size
    const uint32_t pages = pageBytes ? (kTotalMemory64K * 65536u) / pageBytes : 1;
    b[0x1D] = uint8_t(std::min<uint32_t>(pages ? pages - 1 : 0, 255));
    b[0x1E] = 1;
    struct Masks {
        uint8_t bits, r, rPos, g, gPos, b, bPos, x, xPos;
    };
    static const Masks kMasks[] = {{15, 5, 10, 5, 5, 5, 0, 1, 15},
                                   {16, 5, 11, 6, 5, 5, 0, 0, 0},
                                   {24, 8, 16, 8, 8, 8, 0, 0, 0},
                                   {32, 8, 16, 8, 8, 8, 0, 8, 24}};
    for (const Masks& mk : kMasks) {
        if (mk.bits != m->bitsPerPixel || m->text) continue;
        const uint8_t fields[] = {mk.r, mk.rPos, mk.g, mk.gPos, mk.b, mk.bPos, mk.x, mk.xPos};
        std::memcpy(b + 0x1F, fields, sizeof fields);
    }
    Put32(b + 0x28, m->linear ? kPhysicalFrameBuffer : 0);
    eax = (eax & 0xFFFF0000u) | 0x004F;
}

// 4F02h: bit 14 asks for the linear frame buffer, bit 15 keeps video memory as it is.
void Machine::VbeSetMode(uint16_t request, uint32_t& eax) {
    const uint16_t number = request & 0x3FFF;
    const bool wantLinear = request & 0x4000;
    const bool keepMemory = request & 0x8000;
    if (number == 0x0003) {
        graphics_ = false;
        Log("mode: 0003h set, 80x25 text");
        host_.ModeChanged(*this, false);
        eax = (eax & 0xFFFF0000u) | 0x004F;
        return;
    }
    const VbeMode* m = FindMode(number);
    if (!config_.vbePresent || !m || m->text || (wantLinear && !m->linear)) {
        Log("mode: %04Xh refused", request);
        eax = (eax & 0xFFFF0000u) | 0x014F;
        return;
    }
    if (!keepMemory) std::fill(vram_.begin(), vram_.end(), 0);
    LoadStandardPalette();
    graphics_ = true;
    modeSetTime_ = host_.Now();
    retrace_ = 0;
    lastStatusInterval_ = UINT64_MAX;
    Log("mode: %04Xh set, %ux%ux%u%s%s", request, m->width, m->height, m->bitsPerPixel,
        wantLinear ? " linear" : "", keepMemory ? ", memory kept" : ", memory cleared");
    eax = (eax & 0xFFFF0000u) | 0x004F;
    host_.ModeChanged(*this, true);
    host_.RetraceStarted(*this, 0);
}

}  // namespace pc
