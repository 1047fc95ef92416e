// Raw dumps and PNG screenshots of the headless host.
#include "hosts/headless/picture_files.h"

#include <cstdio>
#include <cstring>

#include "shared/dac/dac.h"
#include "shared/files/whole_file.h"
#include "shared/png/png_write.h"

namespace headless {

// Copies pictures for later use and writes them out as raw dumps or PNG files. Take copies pixels
// and palette, so a Shown stays valid when the screen changes, and Same compares it with a newer
// picture. WriteDump and WritePng report failures through Complain, whose false becomes their own
// result.
void Shown::Take(const pc::VisiblePicture& picture) {
    width = picture.width;
    height = picture.height;
    pixels.assign(picture.pixels, picture.pixels + picture.Pixels());
    dac.assign(picture.dac, picture.dac + pc::kDacBytes);
}

bool Shown::Same(const pc::VisiblePicture& picture) const {
    // The size must be compared first: it keeps memcmp from reading past the stored pixels when
    // the new picture is larger.
    return picture.width == width && picture.height == height &&
           std::memcmp(pixels.data(), picture.pixels, picture.Pixels()) == 0 &&
           std::memcmp(dac.data(), picture.dac, pc::kDacBytes) == 0;
}

bool Complain(const std::string& path, const std::string& what) {
    std::fprintf(stderr, "qv7inv-headless: %s: %s\n", path.c_str(), what.c_str());
    return false;
}

bool WriteDump(const std::string& path, const pc::VisiblePicture& picture) {
    files::WholeFile file;
    std::string error;
    if (!file.Begin(path, files::WholeFile::Target::kStream, error)) return Complain(path, error);
    // The results of both writes are left unread because Commit decides whether the file
    // succeeded.
    file.Write(picture.pixels, picture.Pixels());
    file.Write(picture.dac, pc::kDacBytes);
    return file.Commit(error) || Complain(path, error);
}

bool WritePng(const std::string& path, const pc::VisiblePicture& picture) {
    // Three bytes per pixel: 640 by 480 needs 921,600.
    std::vector<uint8_t> rgb(size_t(picture.Pixels()) * 3);
    dac::VisibleToRgb(picture.pixels, picture.Pixels(), picture.dac, rgb.data());
    std::string error;
    const std::vector<uint8_t> png =
        png::EncodeRgbPng(rgb.data(), picture.width, picture.height, error);
    // An empty result is how the encoder's failure is recognised, and then no file is begun.
    if (png.empty()) return Complain(path, "PNG encoding failed: " + error);
    return files::WriteWholeFile(path, png.data(), png.size(), files::WholeFile::Target::kStream,
                                 error) ||
           Complain(path, error);
}

}  // namespace headless
