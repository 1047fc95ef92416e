// PNG writing to memory. libpng reports errors by longjmp, so the function that holds the jump
// buffer keeps no C++ objects of its own.
#include "shared/png/png_write.h"

#include <png.h>

#include <csetjmp>

#include "shared/png/png_error.h"

namespace png {

namespace {

// Encode keeps this outside the frame that libpng's jump returns to, so the message outlives a
// failure. libpng gets the whole as its io pointer and `error` as its error pointer.
struct WriteState {
    std::vector<uint8_t>* out = nullptr;
    ErrorText error;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
    WriteState* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

// The bytes are already in the vector. Given a null function, libpng would use its own flush,
// which takes the io pointer for a FILE.
void FlushNothing(png_structp) {}

// One picture of 8-bit indices with the palette `pal8`, or of RGB pixels when `pal8` is null.
bool EncodePng(WriteState& state, const uint8_t* pixels, int width, int height,
               const uint8_t* pal8) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state.error, KeepError, IgnoreWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // A later libpng error comes back here through KeepError with a nonzero value. `png` and
    // `info` are set before this and not assigned after, so both still hold what must be freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &state, WriteBytes, FlushNothing);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                 pal8 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (pal8) {
        png_color entries[256];
        for (int i = 0; i < 256; ++i) {
            entries[i].red = pal8[3 * i];
            entries[i].green = pal8[3 * i + 1];
            entries[i].blue = pal8[3 * i + 2];
        }
        // libpng copies the entries, so the array may end with this block.
        png_set_PLTE(png, info, entries, 256);
    }
    png_write_info(png, info);
    // A row of 640 pixels takes 640 bytes as indices and 1920 as RGB, with no padding between
    // rows.
    const size_t rowBytes = size_t(width) * (pal8 ? 1 : 3);
    for (int y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * rowBytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> Encode(const uint8_t* pixels, int width, int height, const uint8_t* pal8,
                            std::string& error) {
    std::vector<uint8_t> out;
    WriteState state;
    state.out = &out;
    if (EncodePng(state, pixels, width, height, pal8)) return out;
    error = state.error.text;
    // `out` may already hold the start of a PNG, so an empty vector is returned instead.
    return {};
}

}  // namespace

std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* pal8, std::string& error) {
    return Encode(pixels, width, height, pal8, error);
}

std::vector<uint8_t> EncodeRgbPng(const uint8_t* rgb, int width, int height, std::string& error) {
    return Encode(rgb, width, height, nullptr, error);
}

}  // namespace png
