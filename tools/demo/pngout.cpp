// Indexed PNG output through libpng.
#include "pngout.h"

#include <png.h>

#include <cstdio>

// Opens the file, lets libpng write header, palette and rows into it, and closes it on both the
// success and the failure path. The caller must supply at least width times height pixels, since
// rows are read straight from the vector.
bool WriteIndexedPng(const std::string& path, const std::vector<uint8_t>& pixels, int width,
                     int height, const Palette6& pal) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // By default libpng reports errors by jumping back here, so a failure in a later call runs
    // this cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color entries[256];
    for (int i = 0; i < 256; i++) {
        entries[i].red = Widen(pal[i].r);
        entries[i].green = Widen(pal[i].g);
        entries[i].blue = Widen(pal[i].b);
    }
    png_set_PLTE(png, info, entries, 256);
    png_write_info(png, info);
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<size_t>(y) * width]));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the disk only now, so closing can fail too.
    return std::fclose(f) == 0;
}
