// The window's screenshot.
#include "hosts/desktop/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "hosts/desktop/system.h"
#include "shared/dac/dac.h"
#include "shared/files/whole_file.h"
#include "shared/png/png_write.h"

namespace desktop {

// Turns the picture into RGB, three bytes a pixel, encodes it as PNG in memory, and then tries
// numbered names until one can be committed. The file is opened by its bare name, so the current
// directory must already be `folder`, which appears only in the messages.
void WriteScreenshot(const std::string& folder, const pc::VisiblePicture& picture) {
    std::vector<uint8_t> rgb(size_t(picture.Pixels()) * 3);
    dac::VisibleToRgb(picture.pixels, picture.Pixels(), picture.dac, rgb.data());
    std::string error;
    const std::vector<uint8_t> png =
        png::EncodeRgbPng(rgb.data(), picture.width, picture.height, error);
    if (png.empty()) {
        std::fprintf(stderr, "qv7inv: cannot make the screenshot: %s\n", error.c_str());
        return;
    }
    // Written beside its name and put in place only where no file is: never half a file, never
    // over one that appeared meanwhile.
    for (int number = 1; number < 100000; ++number) {
        char name[32];
        // At least three digits: 7 gives qv7inv-007.png and 1000 gives qv7inv-1000.png.
        std::snprintf(name, sizeof name, "qv7inv-%03d.png", number);
        if (NameTaken(name)) continue;
        const std::string path = folder + kPathSeparator + name;
        files::WholeFile file;
        if (file.Begin(name, files::WholeFile::Target::kFile, error)) {
            file.Write(png.data(), png.size());
            if (file.Commit(error, false)) {
                std::fprintf(stderr, "qv7inv: screenshot %s\n", path.c_str());
                return;
            }
            // The name was taken between the check and the commit, so the next number is tried.
            // This reads the errno Commit left, so no call that may change it can come between.
            if (errno == EEXIST) continue;
        }
        std::fprintf(stderr, "qv7inv: %s: %s\n", path.c_str(), error.c_str());
        return;
    }
}

}  // namespace desktop
