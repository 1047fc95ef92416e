// BMP input pictures. No Debian library reads BMP alone, and the format is a header and rows:
// the header's fields are read one at a time and checked, the rows' extent against the file,
// before the rows are read one at a time.
#include "tools/pictures/bmp_read.h"

#include <algorithm>

#include "format/little_endian.h"
#include "tools/messages/failure.h"
#include "tools/pictures/picture_rows.h"

namespace qv7pack {

namespace {

// Decodes an uncompressed BMP held in memory into a Picture. ReadBmp settles the size, bit fields
// and extent of the rows from the header, and only then sets up PictureRows, which takes the rows
// one by one and gives up the finished picture. Palette pixels pass through as indices; deeper
// ones are split by Channel values that FromMask builds and Take applies. The order of the checks
// matters, since later offsets into the file rely on the earlier ones.
constexpr size_t kFileHeader = 14;

// A colour channel given by its bit mask: where it lies and how wide it is.
struct Channel {
    int shift = 0;
    int bits = 0;
    // Stays false for an empty mask, so that Take can tell an absent channel from one whose value
    // is 0.
    bool given = false;
};

// Counts the zeros below the mask, then its run of ones: 0x03E0 gives shift 5 and bits 5. Ones
// above a gap are not counted.
Channel FromMask(uint32_t mask) {
    Channel c;
    // Without this the search for the lowest set bit would never end.
    if (mask == 0) return c;
    c.given = true;
    while ((mask & 1) == 0) mask >>= 1, ++c.shift;
    while ((mask & 1) != 0 && c.bits < 32) mask >>= 1, ++c.bits;
    return c;
}

uint8_t Take(uint32_t pixel, const Channel& c, uint8_t absent) {
    if (!c.given) return absent;
    // Shifting a 32-bit 1 by 32 is undefined, so a mask of full width is handled apart.
    const uint32_t max = c.bits >= 32 ? 0xFFFFFFFFu : (1u << c.bits) - 1;
    const uint32_t v = (pixel >> c.shift) & max;
    // Scales to 0 to 255 with rounding: 16 in a 5-bit channel gives (16 * 255 + 15) / 31 = 132.
    // The product is 64-bit because a wide channel would overflow 32.
    return uint8_t((uint64_t(v) * 255 + max / 2) / max);
}

}  // namespace

bool IsBmp(const std::vector<uint8_t>& file) {
    // The 12 bytes are the shortest header accepted, so the fields at 10 and 14 can be read once
    // this holds.
    return file.size() >= kFileHeader + 12 && file[0] == 'B' && file[1] == 'M';
}

Picture ReadBmp(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use) {
    auto damaged = [&](const std::string& what) {
        Fail(path + ": damaged BMP file (" + what + ")");
    };
    if (!IsBmp(file)) damaged("no complete header");
    const uint32_t dataOffset = qv7::Get32(&file[10]);
    const uint32_t headerSize = qv7::Get32(&file[14]);
    if (headerSize < 12 || headerSize > file.size() - kFileHeader) damaged("no complete header");
    const uint8_t* h = &file[kFileHeader];
    int32_t width = 0, height = 0;
    int bits = 0;
    uint32_t compression = 0, coloursUsed = 0;
    if (headerSize == 12) {  // OS/2 1.x: 16-bit sides, palette entries of 3 bytes
        width = qv7::Get16(h + 4), height = int16_t(qv7::Get16(h + 6)), bits = qv7::Get16(h + 10);
    } else {
        if (headerSize < 40) damaged("a header of " + std::to_string(headerSize) + " bytes");
        width = int32_t(qv7::Get32(h + 4)), height = int32_t(qv7::Get32(h + 8));
        bits = qv7::Get16(h + 14), compression = qv7::Get32(h + 16);
        coloursUsed = qv7::Get32(h + 32);
    }
    const bool topDown = height < 0;
    // Widened before the sign is turned, because the least 32-bit height has no positive
    // counterpart in 32 bits.
    const int64_t rowsCount = topDown ? -int64_t(height) : int64_t(height);
    CheckDeclaredSize(path, use, width, int(std::min<int64_t>(rowsCount, 1 << 30)));
    const int rows = int(rowsCount);
    // Bit fields: in the header from version 4 on, else the three masks after it.
    uint32_t masks[4] = {0, 0, 0, 0};
    if (compression == 3 || compression == 6) {
        const size_t count = compression == 6 ? 4 : 3;
        // From 52 bytes on, the header holds the masks itself; a shorter one has them right after
        // it. For a 40-byte header both come to offset 54.
        const size_t at = headerSize >= 52 ? kFileHeader + 40 : kFileHeader + headerSize;
        if (at + 4 * count > file.size()) damaged("its bit fields lie past its end");
        for (size_t i = 0; i < count; ++i) masks[i] = qv7::Get32(&file[at + 4 * i]);
        if (headerSize >= 56) masks[3] = qv7::Get32(&file[kFileHeader + 52]);
    } else if (compression == 1 || compression == 2) {
        Fail(path + ": a run-length compressed BMP file; qv7pack reads uncompressed BMP files " +
             "(save it without compression, or as PNG)");
    } else if (compression != 0) {
        Fail(path + ": a BMP file of compression " + std::to_string(compression) + " (JPEG or " +
             "PNG inside); qv7pack reads uncompressed BMP files");
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        damaged(std::to_string(bits) + " bits per pixel");
    }
    const bool indexed = bits <= 8;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 = 16 bytes.
    const uint64_t stride = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
    // The offset is tested first so that the subtraction cannot wrap.
    if (dataOffset > file.size() || stride * uint64_t(rows) > file.size() - dataOffset) {
        damaged("its pixel rows lie past its end");
    }
    PictureRows kept(path, use, width, rows, indexed);
    if (indexed) {
        const size_t entrySize = headerSize == 12 ? 3 : 4;
        const size_t maxEntries = size_t(1) << bits;
        const size_t entries =
            coloursUsed == 0 ? maxEntries : std::min<size_t>(coloursUsed, maxEntries);
        const size_t at = kFileHeader + headerSize;
        // The pixel offset is already known to lie within the file, so a palette that ends by it
        // can be read without further checks.
        if (at + entries * entrySize > dataOffset) damaged("its palette overlaps its pixels");
        Picture& picture = kept.picture();
        picture.pal8.assign(768, 0);
        picture.paletteEntries = int(entries);
        for (size_t e = 0; e < entries; ++e) {
            const uint8_t* bgr = &file[at + e * entrySize];
            picture.pal8[3 * e] = bgr[2], picture.pal8[3 * e + 1] = bgr[1],
                             picture.pal8[3 * e + 2] = bgr[0];
        }
    }
    Channel red, green, blue, alpha;
    if (compression == 3 || compression == 6) {
        red = FromMask(masks[0]), green = FromMask(masks[1]), blue = FromMask(masks[2]);
        alpha = FromMask(masks[3]);
    } else if (bits == 16) {
        // Without bit fields a 16-bit pixel has 5 bits a channel. Alpha stays not given here and
        // for 24 and 32 bits, so Take makes those pixels opaque.
        red = FromMask(0x7C00), green = FromMask(0x03E0), blue = FromMask(0x001F);
    } else if (bits >= 24) {
        red = FromMask(0xFF0000), green = FromMask(0x00FF00), blue = FromMask(0x0000FF);
    }
    std::vector<uint8_t> row(size_t(width) * (indexed ? 1 : 4));
    const int perByte = indexed ? 8 / bits : 0;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* line = &file[dataOffset + stride * uint64_t(r)];
        for (int x = 0; x < width; ++x) {
            if (indexed) {
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 is in byte 1 with
                // shift 8 - 4 * 2 = 0, the low half.
                const int shift = 8 - bits * (1 + x % perByte);
                const int index = (line[x / perByte] >> shift) & ((1 << bits) - 1);
                // The palette may be shorter than the bits allow: with 10 entries at 4 bits,
                // indices 10 to 15 are refused.
                if (index >= kept.picture().paletteEntries) {
                    damaged("a pixel uses an entry past the " +
                            std::to_string(kept.picture().paletteEntries) + " of its palette");
                }
                row[size_t(x)] = uint8_t(index);
                continue;
            }
            const uint8_t* p = line + size_t(x) * size_t(bits / 8);
            const uint32_t pixel = bits == 16 ? qv7::Get16(p)
                                   : bits == 24
                                       ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16
                                       : qv7::Get32(p);
            uint8_t* out = &row[4 * size_t(x)];
            out[0] = Take(pixel, red, 0), out[1] = Take(pixel, green, 0);
            out[2] = Take(pixel, blue, 0), out[3] = Take(pixel, alpha, 0xFF);
        }
        // A bottom-up file starts with the lowest row: of 100 rows, the first one read becomes row
        // 99.
        kept.Row(topDown ? r : rows - 1 - r, row.data());
    }
    return kept.Take();
}

}  // namespace qv7pack
