// Fuzz target: qv7pack's input pictures, PNG and PCX, from any bytes. The chunk CRCs of a PNG
// are made right first, so that the fuzzer's changes reach the decoder behind them. A picture
// is either refused with a message or read whole at the size asked for.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/qv7pack/messages/failure.h"
#include "tools/qv7pack/pictures/picture.h"

namespace {

uint32_t GetBig32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBig32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// Each complete chunk (length, type, data, CRC) behind the 8-byte signature gets the CRC of its
// type and data.
void RepairCrcs(std::vector<uint8_t>& file) {
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = GetBig32(&file[at]);
        if (length > file.size() - at - 12) break;
        const uint32_t crc = uint32_t(crc32(0, &file[at + 4], uInt(length + 4)));
        PutBig32(&file[at + 8 + length], crc);
        at += 12 + size_t(length);
    }
}

uint16_t GetLittle16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// The two sizes the tool asks for: a frame's 320x200 when the file says so, else 640x480.
bool DeclaresFrameSize(const std::vector<uint8_t>& file) {
    if (file.size() >= 24 && file[0] == 0x89) {
        return GetBig32(&file[16]) == 320 && GetBig32(&file[20]) == 200;
    }
    return file.size() >= 12 && GetLittle16(&file[8]) - GetLittle16(&file[4]) == 319 &&
           GetLittle16(&file[10]) - GetLittle16(&file[6]) == 199;
}

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    RepairCrcs(file);
    const bool frame = DeclaresFrameSize(file);
    const int width = frame ? 320 : 640, height = frame ? 200 : 480;
    const size_t pixels = size_t(width) * size_t(height);
    try {
        const qv7pack::Picture p = qv7pack::DecodePicture(file, "fuzz", width, height);
        if (p.indexed) {
            Require(p.pixels.size() == pixels && p.pal8.size() == 768);
            Require(p.paletteEntries >= 1 && p.paletteEntries <= 256);
            for (uint8_t v : p.pixels) Require(v < p.paletteEntries);
        } else {
            Require(p.rgba.size() == 4 * pixels);
        }
    } catch (const qv7pack::Failure&) {
    }
    return 0;
}
