// PSF1: magic 36h 04h, a mode byte, the glyph height, then the glyphs, one byte per row.
#include "psf.h"

#include <zlib.h>

#include <cstdint>

bool LoadConsoleFont(const std::string& path, ConsoleFont& font) {
    gzFile f = gzopen(path.c_str(), "rb");  // reads plain files unchanged too
    if (!f) return false;
    uint8_t header[4];
    font.glyphs.assign(4096, 0);
    bool ok = gzread(f, header, 4) == 4 && header[0] == 0x36 && header[1] == 0x04 &&
              header[3] == 16 && gzread(f, font.glyphs.data(), 4096) == 4096;
    gzclose(f);
    return ok;
}
