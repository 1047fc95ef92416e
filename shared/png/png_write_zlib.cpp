// PNG writing to memory with zlib alone, for builds without libpng (Windows): the signature,
// IHDR, PLTE for indexed pictures, one IDAT of the rows (filter type 0) deflated at once, IEND.
#include <zlib.h>

#include <cstdio>

#include "shared/png/png_write.h"

namespace png {

namespace {

void PutBig32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A chunk: its length, type and data, and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length) {
    PutBig32(out, uint32_t(length));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + length);
    PutBig32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

std::vector<uint8_t> Encode(const uint8_t* pixels, int width, int height, const uint8_t* pal8,
                            std::string& error) {
    const size_t rowBytes = size_t(width) * (pal8 ? 1 : 3);
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type: none
        const uint8_t* row = pixels + size_t(y) * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    const int status =
        compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION);
    if (status != Z_OK) {
        char text[64];
        std::snprintf(text, sizeof text, "zlib failed (%d)", status);
        error = text;
        return {};
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBig32(header, uint32_t(width));
    PutBig32(header, uint32_t(height));
    header.insert(header.end(), {8, uint8_t(pal8 ? 3 : 2), 0, 0, 0});
    PutChunk(out, "IHDR", header.data(), header.size());
    if (pal8) PutChunk(out, "PLTE", pal8, 768);
    PutChunk(out, "IDAT", packed.data(), packedSize);
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* pal8, std::string& error) {
    return Encode(pixels, width, height, pal8, error);
}

std::vector<uint8_t> EncodeRgbPng(const uint8_t* rgb, int width, int height, std::string& error) {
    return Encode(rgb, width, height, nullptr, error);
}

}  // namespace png
