// The window's screenshot.
#include "hosts/desktop/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/desktop/system.h"
#include "shared/dac/dac.h"
#include "shared/png/png_write.h"

namespace desktop {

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
    for (int number = 1; number < 100000; ++number) {
        char name[32];
        std::snprintf(name, sizeof name, "qv7inv-%03d.png", number);
        const int fd = CreateNewFile(name);
        if (fd < 0 && errno == EEXIST) continue;
        const std::string path = folder + kPathSeparator + name;
        bool ok = fd >= 0;
        for (size_t done = 0; ok && done < png.size();) {
            const ssize_t n = write(fd, png.data() + done, png.size() - done);
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
        const int saved = errno;
        if (fd >= 0 && close(fd) != 0) ok = false;
        if (ok) {
            std::fprintf(stderr, "qv7inv: screenshot %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "qv7inv: cannot write %s: %s\n", path.c_str(),
                         std::strerror(saved ? saved : errno));
            if (fd >= 0) unlink(name);  // no half-written file is left
        }
        return;
    }
}

}  // namespace desktop
