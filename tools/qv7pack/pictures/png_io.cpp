// PNG reading with libpng from memory, and writing through the shared PNG writer. libpng
// reports errors by longjmp, so each call keeps its C++ objects outside the function that holds
// the jump buffer.
#include "tools/qv7pack/pictures/png_io.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "shared/png/png_error.h"
#include "shared/png/png_write.h"
#include "tools/qv7pack/messages/failure.h"

namespace qv7pack {

namespace {

// Decodes PNG images from memory into a Picture and encodes indexed pixels back to PNG. ReadPng
// owns a Decoding and passes it to DecodePng, which runs libpng; libpng in turn calls ReadBytes to
// fetch the file's bytes through the same Decoding. DecodePng reports its outcome as a ReadResult
// instead of failing itself, so libpng's structures are released before ReadPng turns the result
// into a message. ReadPng then settles transparency, which the returned picture does not carry.
enum class ReadResult { kOk, kLibpngError, kTooLarge, kBadIndex };

// One decoding of a PNG file image: what it reads, and what it made of it.
struct Decoding {
    const std::vector<uint8_t>* file = nullptr;
    // Offset of the next unread byte; it never passes the file's size.
    size_t at = 0;
    png::ErrorText error;
    Picture picture;
    uint8_t entryAlpha[256];  // the palette's alpha, opaque where the file gives none
};

// libpng's read callback. As `at` is at most the file's size, the subtraction cannot wrap, whereas
// adding `length` to `at` could. png_error does not return, so a short file never reaches the
// copy.
void ReadBytes(png_structp png, png_bytep dest, png_size_t length) {
    Decoding* state = static_cast<Decoding*>(png_get_io_ptr(png));
    if (length > state->file->size() - state->at) png_error(png, "file cut short");
    std::memcpy(dest, state->file->data() + state->at, length);
    state->at += length;
}

// The libpng part of ReadPng: fills `state.picture` and tells how it went.
ReadResult DecodePng(Decoding& state) {
    Picture& picture = state.picture;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.error, png::KeepError,
                                             png::IgnoreWarning);
    if (png == nullptr) return ReadResult::kLibpngError;
    png_infop info = png_create_info_struct(png);
    // On the heap because a longjmp runs no destructors. The pointer is set before setjmp and not
    // changed afterwards, so it is still valid to delete in the error branch.
    std::vector<png_bytep>* rows = new std::vector<png_bytep>;
    // Any libpng error from here on comes back to this branch, including those raised by ReadBytes
    // and by the row layout check.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete rows;
        return ReadResult::kLibpngError;
    }
    png_set_read_fn(png, &state, ReadBytes);
    png_read_info(png, info);
    picture.width = int(png_get_image_width(png, info));
    picture.height = int(png_get_image_height(png, info));
    if (!PictureSizeReadable(picture.width, picture.height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete rows;
        return ReadResult::kTooLarge;
    }
    const int width = picture.width, height = picture.height;
    const int colourType = png_get_color_type(png, info);
    picture.indexed = colourType == PNG_COLOR_TYPE_PALETTE;
    const size_t count = size_t(width) * size_t(height);
    size_t bytesPerPixel = 1;
    if (picture.indexed) {
        // Spreads indices of 1, 2 or 4 bits to one byte each, so a pixel is one byte at every
        // depth.
        png_set_packing(png);
        png_colorp entries = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &entries, &n);
        picture.paletteEntries = n;
        picture.pal8.assign(768, 0);
        for (int i = 0; i < n && i < 256; ++i) {
            picture.pal8[3 * i] = entries[i].red;
            picture.pal8[3 * i + 1] = entries[i].green;
            picture.pal8[3 * i + 2] = entries[i].blue;
        }
        png_bytep alphas = nullptr;
        int numAlphas = 0;
        // The file may give alpha for fewer entries than the palette has; the others keep the 0xFF
        // that ReadPng set.
        if (png_get_tRNS(png, info, &alphas, &numAlphas, nullptr) != 0) {
            for (int i = 0; i < numAlphas && i < 256; ++i) state.entryAlpha[i] = alphas[i];
        }
    } else {
        // Together these bring every other kind to four 8-bit channels: low-depth grey and
        // transparent colours are expanded, 16-bit samples are cut to 8, grey becomes RGB, and
        // pictures without alpha get 0xFF as the fourth byte.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        bytesPerPixel = 4;
    }
    png_set_interlace_handling(png);
    // Has to follow the transformations above, since it makes png_get_rowbytes report the size of
    // the converted rows.
    png_read_update_info(png, info);
    std::vector<uint8_t>& dest = picture.indexed ? picture.pixels : picture.rgba;
    dest.assign(count * bytesPerPixel, 0);
    // The row pointers below are spaced by this size; longer rows would run into the next one and,
    // at the last, past the buffer.
    if (png_get_rowbytes(png, info) != size_t(width) * bytesPerPixel) {
        png_error(png, "unexpected row layout");
    }
    rows->resize(size_t(height));
    for (int y = 0; y < height; ++y) (*rows)[y] = dest.data() + size_t(y) * width * bytesPerPixel;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    if (picture.indexed) {
        // A 2-bit file with three palette entries can still hold index 3, which would show as an
        // unused black entry.
        for (uint8_t v : picture.pixels) {
            if (v >= picture.paletteEntries) return ReadResult::kBadIndex;
        }
    }
    return ReadResult::kOk;
}

}  // namespace

bool IsPng(const std::vector<uint8_t>& file) {
    return file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0;
}

Picture ReadPng(const std::vector<uint8_t>& file, const std::string& path) {
    Decoding state;
    state.file = &file;
    state.picture.path = path;
    std::memset(state.entryAlpha, 0xFF, sizeof state.entryAlpha);
    Picture& picture = state.picture;
    switch (DecodePng(state)) {
        case ReadResult::kOk:
            break;
        case ReadResult::kLibpngError:
            Fail(path + ": damaged PNG file (" + state.error.text + ")");
        case ReadResult::kTooLarge:
            FailTooLarge(path, picture.width, picture.height);
        case ReadResult::kBadIndex:
            Fail(path + ": damaged PNG file (a pixel uses an entry past the " +
                 std::to_string(picture.paletteEntries) + " of its palette)");
    }
    bool transparency = false;
    if (picture.indexed) {
        // Only entries that some pixel uses count, so an unused transparent entry gives no
        // warning.
        for (uint8_t v : picture.pixels) transparency |= state.entryAlpha[v] != 0xFF;
    } else {
        for (size_t i = 3; i < picture.rgba.size(); i += 4) {
            transparency |= picture.rgba[i] != 0xFF;
            picture.rgba[i] = 0xFF;
        }
    }
    if (transparency) Warn(path + ": transparency is ignored, every pixel is drawn opaque");
    // `picture` is a reference into `state`, so a plain return would copy the pixels.
    return std::move(picture);
}

std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* pal8) {
    std::string error;
    std::vector<uint8_t> out = png::EncodeIndexedPng(pixels, width, height, pal8, error);
    // An empty result is the shared writer's sign of failure, with the reason in `error`.
    if (out.empty()) Fail("cannot encode a PNG file (" + error + ")");
    return out;
}

}  // namespace qv7pack
