// Archive pictures through the program's decoder.
#include "tools/qv7pack/archive/picture_blocks.h"

#include <vector>

#include "format/data_format.h"
#include "src/image/pcx.h"

namespace qv7pack {

PcxScan ScanPcxData(const uint8_t* file, uint32_t length) {
    std::vector<uint8_t> picture(qv7::kPictureBytes);
    const qv7::PcxDataEnd end = qv7::DecodePcxPixels(file, int32_t(length), picture.data());
    PcxScan scan;
    scan.pixels = end.pixels;
    scan.end = end.offset;
    // The runs among the codes the decoder took; the decoder alone says where the data ends.
    uint32_t made = 0;
    for (uint32_t in = qv7::kPcxHeaderBytes; in < end.offset;) {
        const uint8_t code = file[in++];
        if (code < 0xC0) {
            ++made;
            continue;
        }
        ++in;  // the value, the marker itself for a run just in front of it
        const uint32_t count = code & 0x3F;
        if (count == 0) ++scan.zeroRuns;
        if (count > 0 && made % qv7::kScreenWidth + count > uint32_t(qv7::kScreenWidth))
            ++scan.crossingRuns;
        made += count;
    }
    return scan;
}

Indexed DecodePictureBlock(const uint8_t* file, uint32_t length) {
    Indexed picture;
    picture.pixels.resize(qv7::kPictureBytes);
    std::vector<uint8_t> pal6(qv7::kPaletteBytes);
    qv7::DecodePcx(file, int32_t(length), picture.pixels.data(), pal6.data());
    picture.pal8.assign(file + length - qv7::kPaletteBytes, file + length);
    return picture;
}

}  // namespace qv7pack
