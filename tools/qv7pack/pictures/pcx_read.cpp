// PCX input pictures. The header's fields are read one at a time and checked before anything
// is allocated; the run-length data is one stream of scan lines, each plane's bytes in turn.
#include "tools/qv7pack/pictures/pcx_read.h"

#include "format/data_format.h"
#include "format/little_endian.h"
#include "tools/qv7pack/messages/failure.h"

namespace qv7pack {

namespace {

// Turns a PCX file image in memory into a Picture, either indexed with its palette or true colour
// with opaque alpha. IsPcx is the cheap test by which a caller picks this decoder. ReadPcx then
// checks the header, expands the run-length data into one buffer of whole scan lines, and copies
// the visible part of each line into the result. Damaged or unsupported input ends in Fail, so no
// partly decoded picture is returned.
constexpr size_t kHeaderBytes = qv7::kPcxHeaderBytes;
constexpr size_t kPaletteTail = qv7::kPcxPaletteTailBytes;

uint16_t Word(const std::vector<uint8_t>& file, size_t at) {
    return qv7::Get16(&file[at]);
}

}  // namespace

// Looks only at the first byte and the run-length flag; depth and planes are left to ReadPcx,
// which can refuse them with a message.
bool IsPcx(const std::vector<uint8_t>& file) {
    return file.size() >= kHeaderBytes && file[0] == 0x0A && file[2] == 1;
}

Picture ReadPcx(const std::vector<uint8_t>& file, const std::string& path) {
    if (file.size() < kHeaderBytes) Fail(path + ": damaged PCX file (no complete header)");
    const int bitsPerPixel = file[3];
    const int planes = file[65];
    // The window's edges are inclusive, so 0 to 319 makes 320 pixels. The subtraction is done in
    // int, so edges in the wrong order, such as 4 to 2, give -1 and are refused below instead of
    // wrapping round.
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
    if (!PictureSizeReadable(width, height)) FailTooLarge(path, width, height);
    // Keeps the copies below inside their own plane, as they read `width` bytes from each.
    if (bytesPerLine < size_t(width)) {
        Fail(path + ": damaged PCX file (" + std::to_string(bytesPerLine) + " bytes per line for " +
             std::to_string(width) + " pixels)");
    }
    size_t dataEnd = file.size();
    if (planes == 1) {
        if (file.size() < kHeaderBytes + kPaletteTail ||
            file[file.size() - kPaletteTail] != qv7::kPcxPaletteMarker) {
            Fail(path + ": PCX file without a 256-colour palette at its end");
        }
        // Stops the run-length decoder before the marker, so that palette bytes are not taken for
        // pixels.
        dataEnd = file.size() - kPaletteTail;
    }

    // The scan lines: `planes` runs of `bytesPerLine` bytes each; runs may cross their ends.
    const size_t lineBytes = bytesPerLine * size_t(planes);
    std::vector<uint8_t> lines(lineBytes * size_t(height));
    size_t in = kHeaderBytes, out = 0;
    while (out < lines.size()) {
        if (in >= dataEnd) {
            Fail(path + ": damaged PCX file (its pixel data ends after " + std::to_string(out) +
                 " of " + std::to_string(lines.size()) + " bytes)");
        }
        const uint8_t code = file[in++];
        if (code < 0xC0) {
            lines[out++] = code;
            continue;
        }
        if (in >= dataEnd) continue;  // a run without its value: caught at the top
        const uint8_t value = file[in++];
        // The low six bits are the count: C5h 07h writes five bytes of 7, and C0h writes none. A
        // run past the last line is clipped at the buffer's end.
        for (size_t n = code & 0x3F; n > 0 && out < lines.size(); --n) lines[out++] = value;
    }

    const size_t count = size_t(width) * size_t(height);
    Picture picture;
    picture.path = path;
    picture.width = width;
    picture.height = height;
    if (planes == 1) {
        picture.indexed = true;
        picture.pixels.resize(count);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Steps by `lineBytes` but copies `width` bytes, which drops the padding: with 5
                // pixels in lines of 6 bytes, the sixth is skipped.
                picture.pixels[size_t(y) * width + x] = lines[size_t(y) * lineBytes + x];
            }
        }
        picture.pal8.assign(file.end() - 768, file.end());
        picture.paletteEntries = 256;
    } else {
        picture.indexed = false;
        picture.rgba.resize(count * 4);
        for (int y = 0; y < height; ++y) {
            const uint8_t* line = lines.data() + size_t(y) * lineBytes;
            for (int x = 0; x < width; ++x) {
                uint8_t* p = picture.rgba.data() + (size_t(y) * width + x) * 4;
                p[0] = line[x];
                p[1] = line[bytesPerLine + x];
                p[2] = line[2 * bytesPerLine + x];
                p[3] = 0xFF;
            }
        }
    }
    return picture;
}

}  // namespace qv7pack
