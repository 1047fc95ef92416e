// Fuzz target: DecodePcx on any bytes, at the input's own length and cut or padded to the two
// picture blocks, into buffers of exactly a Picture and a Palette, checked against the plain
// reading of the format one code at a time (reference/).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/data_format.h"
#include "reference/pcx_reference.h"
#include "src/image/pcx.h"

namespace {

constexpr uint32_t kPixels = 640 * 480;
constexpr int64_t kPaletteBytes = 768;

// Exactly sized heap buffers, kept from run to run, so that a write past either shows at once.
std::vector<uint8_t> picture(kPixels), pal(kPaletteBytes);
std::vector<uint8_t> expectedPicture(kPixels), expectedPal(kPaletteBytes);

// Decodes `file` with both and stops the run when they differ.
void Compare(const std::vector<uint8_t>& file) {
    const int32_t length = int32_t(file.size());
    std::memset(picture.data(), 0xEE, kPixels);
    std::memset(pal.data(), 0xEE, kPaletteBytes);
    qv7::DecodePcx(file.data(), length, picture.data(), pal.data());
    reference::DecodePcx(file.data(), length, expectedPicture.data(), expectedPal.data());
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
