// Fuzz target: qv7pack's input pictures, of every kind it reads, from any bytes, through the
// one entry that tells them apart. The chunk CRCs of a PNG are made right first, so that the
// fuzzer's changes reach the decoder behind them. A picture is either refused with a message
// or read within the limits of its use, and then brought to another size.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/picture_checks.h"
#include "tools/messages/failure.h"
#include "tools/pictures/picture.h"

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

// The pixels a PNG's or PCX's header declares: pictures of millions of pixels are read like
// small ones but take a hundred times as long, so the fuzzer spends its time on small ones.
uint64_t DeclaredPixels(const std::vector<uint8_t>& file) {
    if (file.size() >= 24 && file[0] == 0x89) {
        return uint64_t(GetBig32(&file[16])) * GetBig32(&file[20]);
    }
    if (file.size() < 12) return 0;
    auto word = [&](size_t at) { return int(file[at] | file[at + 1] << 8); };
    return uint64_t(std::max(0, word(8) - word(4) + 1)) *
           uint64_t(std::max(0, word(10) - word(6) + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    RepairCrcs(file);
    const qv7pack::PictureUse use{"a frame", qv7pack::kMaxFrameSide, 320, 200};
    const uint64_t declared = DeclaredPixels(file);
    if (declared > (1u << 20) && declared <= uint64_t(use.maxSide) * use.maxSide) return 0;
    try {
        const qv7pack::Picture p = qv7pack::DecodePicture(file, "fuzz", use);
        fuzzchecks::CheckPicture(p, use);
    } catch (const qv7pack::Failure&) {
    }
    return 0;
}
