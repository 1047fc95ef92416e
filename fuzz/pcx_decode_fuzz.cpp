// Fuzz target: DecodePcx on any bytes, at the input's own length and cut or padded to the two
// picture blocks, into buffers of exactly a Picture and a Palette, checked against a plain
// reading of the format one code at a time.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/data_format.h"
#include "src/image/pcx.h"

namespace {

constexpr uint32_t kPixels = 640 * 480;
constexpr int64_t kPaletteBytes = 768;

// The format as written down: the pixel data runs from byte 128 to the marker at length - 769;
// a code is read only if it begins in front of the marker, and a run's value is the byte after
// its header, which may be the marker itself. Pixels the data does not make are 0. The palette
// is the last 768 bytes shifted to 6 bits, or all 0 when the file image is shorter.
void PlainDecode(const uint8_t* file, int64_t length, uint8_t* picture, uint8_t* pal) {
    std::memset(picture, 0, kPixels);
    std::memset(pal, 0, kPaletteBytes);
    if (length >= kPaletteBytes) {
        for (uint32_t i = 0; i < kPaletteBytes; ++i) pal[i] = file[length - kPaletteBytes + i] / 4;
    }
    const int64_t marker = length - 769;
    int64_t in = 128;
    uint32_t out = 0;
    while (out < kPixels && in < marker) {
        const uint8_t code = file[in];
        in += 1;
        if (code < 0xC0) {
            picture[out] = code;
            out += 1;
            continue;
        }
        const uint8_t value = file[in];
        in += 1;
        uint32_t count = code & 0x3F;
        if (count > kPixels - out) count = kPixels - out;
        std::memset(picture + out, value, count);
        out += count;
    }
}

// Exactly sized heap buffers, kept from run to run, so that a write past either shows at once.
std::vector<uint8_t> picture(kPixels), pal(kPaletteBytes);
std::vector<uint8_t> expectedPicture(kPixels), expectedPal(kPaletteBytes);

// Decodes `file` with both and stops the run when they differ.
void Compare(const std::vector<uint8_t>& file) {
    const int32_t length = int32_t(file.size());
    std::memset(picture.data(), 0xEE, kPixels);
    std::memset(pal.data(), 0xEE, kPaletteBytes);
    qv7::DecodePcx(file.data(), length, picture.data(), pal.data());
    PlainDecode(file.data(), length, expectedPicture.data(), expectedPal.data());
    if (picture != expectedPicture || pal != expectedPal) std::abort();
}

// The input as a file image of exactly `length` bytes: cut, or repeated to fill.
std::vector<uint8_t> Fitted(const uint8_t* data, size_t size, uint32_t length) {
    std::vector<uint8_t> file(length, 0);
    for (size_t at = 0; size > 0 && at < length; at += size) {
        std::memcpy(file.data() + at, data, std::min<size_t>(size, length - at));
    }
    return file;
}

}  // namespace

// Byte 0, which no decoder reads (it is the header's first), chooses the length: the input's
// own, or one of the two picture blocks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 400000) return -1;
    const uint8_t choice = size > 0 ? data[0] & 3 : 0;
    if (choice == 2) {
        Compare(Fitted(data, size, qv7::kTitleBlockBytes));
    } else if (choice == 3) {
        Compare(Fitted(data, size, qv7::kBackgroundBlockBytes));
    } else {
        Compare(std::vector<uint8_t>(data, data + size));
    }
    return 0;
}
