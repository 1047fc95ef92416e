// Raw dumps and PNG screenshots of the headless host.
#include "hosts/headless/picture_files.h"

#include <cerrno>
#include <cstring>

#include "shared/dac/dac.h"
#include "shared/png/png_write.h"

namespace headless {

bool CannotWrite(const std::string& path, const char* what) {
    std::fprintf(stderr, "qv7inv-headless: cannot write %s: %s\n", path.c_str(), what);
    return false;
}

void Shown::Take(const pc::VisiblePicture& picture) {
    width = picture.width;
    height = picture.height;
    pixels.assign(picture.pixels, picture.pixels + picture.Pixels());
    dac.assign(picture.dac, picture.dac + pc::kDacBytes);
}

bool Shown::Same(const pc::VisiblePicture& picture) const {
    return picture.width == width && picture.height == height &&
           std::memcmp(pixels.data(), picture.pixels, picture.Pixels()) == 0 &&
           std::memcmp(dac.data(), picture.dac, pc::kDacBytes) == 0;
}

bool WriteDump(const std::string& path, const pc::VisiblePicture& picture) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return CannotWrite(path, std::strerror(errno));
    const bool ok = std::fwrite(picture.pixels, picture.Pixels(), 1, f) == 1 &&
                    std::fwrite(picture.dac, pc::kDacBytes, 1, f) == 1;
    if (std::fclose(f) != 0 || !ok) return CannotWrite(path, "write failed");
    return true;
}

bool WritePng(const std::string& path, const pc::VisiblePicture& picture) {
    std::vector<uint8_t> rgb(size_t(picture.Pixels()) * 3);
    dac::VisibleToRgb(picture.pixels, picture.Pixels(), picture.dac, rgb.data());
    std::string error;
    const std::vector<uint8_t> png =
        png::EncodeRgbPng(rgb.data(), picture.width, picture.height, error);
    if (png.empty()) return CannotWrite(path, ("PNG encoding failed: " + error).c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return CannotWrite(path, std::strerror(errno));
    const bool ok = std::fwrite(png.data(), png.size(), 1, f) == 1;
    if (std::fclose(f) != 0 || !ok) return CannotWrite(path, "write failed");
    return true;
}

}  // namespace headless
