// PCX input pictures. The header's fields are read one at a time and checked before anything
// is allocated; the run-length data is one stream of scan lines, each plane's bytes in turn.
#include "tools/pictures/pcx_read.h"

#include <algorithm>

#include "format/data_format.h"
#include "format/little_endian.h"
#include "tools/messages/failure.h"
#include "tools/pictures/picture_rows.h"

namespace qv7pack {

namespace {

// Reads 8-bit PCX pictures of one plane (indexed) or three (true colour). ReadPcx checks the
// header, and for one plane the palette at the end, before it creates the PictureRows. One loop
// then expands the runs into a line buffer and passes each full line on as a row. The run state
// outlives the line, so a run can continue into the next plane or line.
constexpr size_t kHeaderBytes = qv7::kPcxHeaderBytes;
constexpr size_t kPaletteTail = qv7::kPcxPaletteTailBytes;

// Reads a little-endian word; the caller must have checked that both bytes are in the file.
uint16_t Word(const std::vector<uint8_t>& file, size_t at) {
    return qv7::Get16(&file[at]);
}

}  // namespace

bool IsPcx(const std::vector<uint8_t>& file) {
    // Byte 2 must say run-length encoding, so an uncompressed file is not taken for PCX here.
    return file.size() >= kHeaderBytes && file[0] == 0x0A && file[2] == 1;
}

Picture ReadPcx(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use) {
    if (file.size() < kHeaderBytes) Fail(path + ": damaged PCX file (no complete header)");
    const int bitsPerPixel = file[3];
    const int planes = file[65];
    // The edges are inclusive: 0 to 319 gives 320. The words are subtracted as int, so reversed
    // edges give zero or less and are refused below.
    const int width = Word(file, 8) - Word(file, 4) + 1;
    const int height = Word(file, 10) - Word(file, 6) + 1;
    const size_t bytesPerLine = Word(file, 66);
    if (bitsPerPixel != 8 || (planes != 1 && planes != 3)) {
        Fail(path + ": PCX file of " + std::to_string(bitsPerPixel) + " bits per pixel and " +
             std::to_string(planes) + " planes; only 8 bits with 1 plane (256 colours) or 3 " +
             "planes (true colour) can be read");
    }
    if (width <= 0 || height <= 0) {
        Fail(path + ": damaged PCX file (its edges give " + std::to_string(width) + "x" +
             std::to_string(height) + " pixels)");
    }
    // Lines may be padded beyond the width, but shorter ones would make the row copies below read
    // past their plane.
    if (bytesPerLine < size_t(width)) {
        Fail(path + ": damaged PCX file (" + std::to_string(bytesPerLine) + " bytes per line for " +
             std::to_string(width) + " pixels)");
    }
    size_t dataEnd = file.size();
    if (planes == 1) {
        // The size is tested first, as the subtraction in the marker test would wrap on a shorter
        // file.
        if (file.size() < kHeaderBytes + kPaletteTail ||
            file[file.size() - kPaletteTail] != qv7::kPcxPaletteMarker) {
            Fail(path + ": PCX file without a 256-colour palette at its end");
        }
        // Keeps the run decoder from taking palette bytes for pixels.
        dataEnd = file.size() - kPaletteTail;
    }
    PictureRows rows(path, use, width, height, planes == 1);
    if (planes == 1) {
        Picture& picture = rows.picture();
        picture.pal8.assign(file.end() - 768, file.end());
        picture.paletteEntries = 256;
    }

    // The scan lines: `planes` runs of `bytesPerLine` bytes each; runs may cross their ends.
    const size_t lineBytes = bytesPerLine * size_t(planes);
    const size_t total = lineBytes * size_t(height);
    std::vector<uint8_t> line(lineBytes), row(planes == 1 ? size_t(width) : size_t(width) * 4);
    size_t in = kHeaderBytes, out = 0;
    int y = 0;
    uint8_t value = 0;
    size_t repeat = 0;
    while (y < height) {
        if (repeat == 0) {
            if (in >= dataEnd) {
                Fail(path + ": damaged PCX file (its pixel data ends after " +
                     std::to_string(size_t(y) * lineBytes + out) + " of " + std::to_string(total) +
                     " bytes)");
            }
            const uint8_t code = file[in++];
            repeat = 1, value = code;
            if (code >= 0xC0) {
                repeat = 0;
                if (in >= dataEnd) continue;  // a run without its value: caught at the top
                // C5 07 gives five pixels of 07. A count of 0, as in C0 07, uses up both bytes and
                // gives none.
                repeat = code & 0x3F, value = file[in++];
                if (repeat == 0) continue;
            }
        }
        line[out++] = value;
        --repeat;
        if (out < lineBytes) continue;
        if (planes == 1) {
            // Copies only the width, which drops the padding.
            std::copy_n(line.begin(), width, row.begin());
        } else {
            for (int x = 0; x < width; ++x) {
                // The line holds all red bytes, then green, then blue, each plane bytesPerLine
                // long with its padding.
                row[4 * size_t(x)] = line[size_t(x)];
                row[4 * size_t(x) + 1] = line[bytesPerLine + size_t(x)];
                row[4 * size_t(x) + 2] = line[2 * bytesPerLine + size_t(x)];
                row[4 * size_t(x) + 3] = 0xFF;
            }
        }
        // The loop ends with the last row, so data beyond it is ignored.
        rows.Row(y++, row.data());
        out = 0;
    }
    return rows.Take();
}

}  // namespace qv7pack
