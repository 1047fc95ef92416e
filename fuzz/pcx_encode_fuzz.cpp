// Fuzz target: qv7pack's exact-length PCX encoder. Any 640x480 picture and palette either
// encode to exactly the block's size, in the form the encoder promises, and decode with the
// program's decoder to the same pixels and palette, or are refused, and refused only when even
// the shortest encoding of that form is over the room.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "format/data_format.h"
#include "src/image/pcx.h"
#include "tools/pictures/pcx_encode.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr uint32_t kPixels = kWidth * kHeight;
constexpr uint32_t kMarkerAndPalette = 769;

void Require(bool holds) {
    if (!holds) std::abort();
}

// The length of the shortest run-length data whose runs stay within their scan line: in each
// stretch of one value, every 63 pixels take a run; of what is left, one or two pixels below
// C0h are literals, anything more is a run; a value of C0h or more is never a literal.
uint64_t ShortestData(const std::vector<uint8_t>& pixels) {
    uint64_t bytes = 0;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* row = pixels.data() + y * kWidth;
        int x = 0;
        while (x < kWidth) {
            int n = 1;
            while (x + n < kWidth && row[x + n] == row[x]) ++n;
            const bool literal = row[x] < 0xC0;
            x += n;
            for (; n >= 63; n -= 63) bytes += 2;
            if (n == 0) continue;
            bytes += literal && n <= 2 ? n : 2;
        }
    }
    return bytes;
}

// Walks the data as the program's decoder reads it and checks the form the encoder promises:
// no run of count 0, no run across the end of a scan line, the last pixel made by the code
// just in front of the marker.
void CheckForm(const std::vector<uint8_t>& file) {
    const size_t marker = file.size() - kMarkerAndPalette;
    size_t in = 128;
    uint32_t out = 0;
    while (out < kPixels) {
        Require(in < marker);
        const uint8_t code = file[in++];
        if (code < 0xC0) {
            ++out;
            continue;
        }
        const uint32_t count = code & 0x3F;
        Require(count > 0 && out % kWidth + count <= uint32_t(kWidth));
        ++in;
        out += count;
    }
    Require(in == marker && file[marker] == 0x0C);
}

}  // namespace

// Byte 0 chooses the block (bit 0: background, else title). The palette is the input from
// byte 1 on, repeated to 768 bytes; the picture is the pairs (value, length - 1) from byte 1 on,
// laid out row after row and repeated until the 307,200 pixels are full.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > 100000) return -1;
    const uint32_t block = data[0] & 1 ? qv7::kBackgroundBlockBytes : qv7::kTitleBlockBytes;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    std::vector<uint8_t> pal8(768);
    for (size_t i = 0; i < pal8.size(); ++i) pal8[i] = body[i % bodySize];
    std::vector<uint8_t> pixels(kPixels);
    const size_t pairs = bodySize / 2;
    for (uint32_t out = 0, k = 0; out < kPixels; k = (k + 1) % pairs) {
        const uint8_t value = body[2 * k];
        for (uint32_t n = body[2 * k + 1] + 1u; n > 0 && out < kPixels; --n) pixels[out++] = value;
    }

    const std::vector<uint8_t> file =
        qv7pack::EncodePcx(pixels.data(), kWidth, kHeight, pal8.data(), block);
    const bool encoded = !file.empty();
    const bool fits = ShortestData(pixels) <= qv7::PcxDataRoom(block);
    Require(encoded == fits);
    if (!encoded) return 0;
    Require(file.size() == block);
    Require(std::equal(pal8.begin(), pal8.end(), file.end() - 768));  // stored as given
    CheckForm(file);
    std::vector<uint8_t> picture(kPixels), pal(768);
    qv7::DecodePcx(file.data(), int32_t(file.size()), picture.data(), pal.data());
    Require(picture == pixels);
    for (size_t i = 0; i < pal.size(); ++i) Require(pal[i] == pal8[i] >> 2);
    return 0;
}
