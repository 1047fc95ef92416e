// Loading an input picture, whatever its file format: the formats this build reads, each
// reader in a file of its own (those of a library the build lacks left out), and what every
// picture is checked for whatever its format.
#include "tools/pictures/picture.h"

#include <algorithm>
#include <cctype>

#include "tools/files/files.h"
#include "tools/messages/failure.h"
#include "tools/pictures/bmp_read.h"
#include "tools/pictures/pcx_read.h"
#include "tools/pictures/png_io.h"
#ifdef QV7_READS_GIF
#include "tools/pictures/gif_read.h"
#endif
#ifdef QV7_READS_JPEG
#include "tools/pictures/jpeg_read.h"
#endif
#ifdef QV7_READS_WEBP
#include "tools/pictures/webp_read.h"
#endif

namespace qv7pack {

namespace {

// Finds the reader for an input picture by its content and gives every format the same treatment
// afterwards. LoadPicture reads the file and hands its bytes to DecodePicture, which asks each
// entry of one table in turn and lets the first that knows the bytes decode them. The same table
// supplies the list of formats for messages and the test of file extensions, so the three agree in
// every build. Unless the use keeps alpha, the decoded picture is made opaque before it is
// returned.
constexpr uint64_t kMaxPictureFileBytes = 64 << 20;

struct Format {
    const char* name;
    const char* extensions;  // each with its dot, ending with a space
    // Judges by the file's bytes alone; the name is not passed to it.
    bool (*is)(const std::vector<uint8_t>& file);
    Picture (*read)(const std::vector<uint8_t>& file, const std::string& path,
                    const PictureUse& use);
};

// The order here is both the order in which the formats are tried and the order in which messages
// name them.
const Format kFormats[] = {
    {"PNG", ".png ", IsPng, ReadPng},
    {"PCX", ".pcx ", IsPcx, ReadPcx},
#ifdef QV7_READS_GIF
    {"GIF", ".gif ", IsGif, ReadGif},
#endif
#ifdef QV7_READS_JPEG
    {"JPEG", ".jpg .jpeg .jpe .jfif ", IsJpeg, ReadJpeg},
#endif
    {"BMP", ".bmp .dib ", IsBmp, ReadBmp},
#ifdef QV7_READS_WEBP
    {"WebP", ".webp ", IsWebp, ReadWebp},
#endif
};

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Every pixel opaque, with a warning when the file had any other.
void DropTransparency(Picture& picture) {
    bool transparency = false;
    if (picture.indexed) {
        // Only entries that some pixel uses count, so a transparent but unused entry gives no
        // warning. The lookup needs an alpha for each index that occurs.
        for (uint8_t v : picture.pixels) transparency |= picture.alpha[v] != 0xFF;
        std::fill(picture.alpha.begin(), picture.alpha.end(), 0xFF);
    } else {
        // Starts at the first pixel's alpha byte and steps from alpha to alpha.
        for (size_t i = 3; i < picture.rgba.size(); i += 4) {
            transparency |= picture.rgba[i] != 0xFF;
            picture.rgba[i] = 0xFF;
        }
    }
    if (transparency) {
        Warn(picture.path + ": transparency is ignored, every pixel is drawn opaque");
    }
}

}  // namespace

void CheckDeclaredSize(const std::string& path, const PictureUse& use, int width, int height) {
    if (width <= 0 || height <= 0) {
        Fail(path + ": damaged picture file (it declares " + Size(width, height) + " pixels)");
    }
    // Either side over the limit is enough: with a maxSide of 4096, a picture of 5000x10 is
    // refused.
    if (width > use.maxSide || height > use.maxSide) {
        Fail(path + ": " + Size(width, height) + " pixels; " + use.what + " may be at most " +
             Size(use.maxSide, use.maxSide) + " (it is brought to " + Size(use.width, use.height) +
             ")");
    }
}

Picture LoadPicture(const std::string& path, const PictureUse& use) {
    // The limit is on the file's bytes, 64 * 1048576 = 67108864, and is separate from the limit on
    // its sides.
    return DecodePicture(ReadWholeFile(path, kMaxPictureFileBytes), path, use);
}

Picture DecodePicture(const std::vector<uint8_t>& file, const std::string& path,
                      const PictureUse& use) {
    for (const Format& format : kFormats) {
        // The extension plays no part here: a PNG file named .bmp is still read as PNG.
        if (!format.is(file)) continue;
        Picture picture = format.read(file, path, use);
        if (!use.keepAlpha) DropTransparency(picture);
        return picture;
    }
    // Reached only when no entry knew the bytes.
    Fail(path + ": not a picture file qv7pack reads (" + KnownPictureFormats() + ")");
}

std::string KnownPictureFormats() {
    std::string list;
    const size_t n = std::size(kFormats);
    for (size_t i = 0; i < n; ++i) {
        // The separator goes before each name but the first, with "or" before the last: three
        // entries give "PNG, PCX or BMP".
        list += (i == 0 ? "" : i + 1 == n ? " or " : ", ") + std::string(kFormats[i].name);
    }
    return list;
}

bool HasPictureExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    // The space closes the extension, so that ".jp" does not match inside ".jpg ".
    std::string ext = name.substr(dot) + " ";
    // The cast matters for bytes above 127, since tolower is undefined for negative values other
    // than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    for (const Format& format : kFormats) {
        if (std::string(format.extensions).find(ext) != std::string::npos) return true;
    }
    return false;
}

std::array<uint8_t, 3> PixelColour(const Picture& picture, size_t i) {
    // Palette index 5 gives bytes 15 to 17 of pal8. Neither the pixel number nor the index is
    // checked here.
    const uint8_t* c =
        picture.indexed ? &picture.pal8[3 * size_t(picture.pixels[i])] : &picture.rgba[4 * i];
    return {c[0], c[1], c[2]};
}

Picture AsTrueColour(const Picture& picture) {
    if (!picture.indexed) return picture;
    Picture out;
    out.path = picture.path;
    out.width = picture.width;
    out.height = picture.height;
    out.fileWidth = picture.fileWidth;
    out.fileHeight = picture.fileHeight;
    out.rgba.resize(picture.pixels.size() * 4);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::array<uint8_t, 3> c = PixelColour(picture, i);
        out.rgba[4 * i] = c[0], out.rgba[4 * i + 1] = c[1], out.rgba[4 * i + 2] = c[2];
        // A picture without an alpha table counts as opaque throughout.
        out.rgba[4 * i + 3] = picture.alpha.empty() ? 0xFF : picture.alpha[picture.pixels[i]];
    }
    return out;
}

bool IsWhite(const uint8_t* rgb) {
    return rgb[0] >= 252 && rgb[1] >= 252 && rgb[2] >= 252;
}

}  // namespace qv7pack
