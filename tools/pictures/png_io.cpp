// PNG reading with libpng from memory, and writing through the shared PNG writer. libpng
// reports errors by longjmp, so each call keeps its C++ objects outside the function that holds
// the jump buffer.
#include "tools/pictures/png_io.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>

#include "shared/png/png_error.h"
#include "shared/png/png_write.h"
#include "tools/messages/failure.h"
#include "tools/pictures/picture_rows.h"

namespace qv7pack {

namespace {

// An interlaced file is decoded whole before its rows can be kept: at most this many pixels.
constexpr size_t kMaxInterlacedPixels = size_t(1) << 24;

// Tells ReadPng which message to raise, since the failure is reported only after DecodePng has
// returned.
enum class ReadResult { kOk, kLibpngError, kRefused, kBadIndex };

// One decoding of a PNG file image: what it reads, and what it made of it.
struct Decoding {
    const std::vector<uint8_t>* file = nullptr;
    // The next byte to hand to libpng; it never passes the end of the file image.
    size_t at = 0;
    png::ErrorText error;
    std::string refusal;
    const PictureUse* use = nullptr;
    // Empty until the header has been read, as the size and kind of picture are needed to build
    // it.
    std::optional<PictureRows> rows;
    std::vector<uint8_t> decoded;  // one row, or the whole picture of an interlaced file
    // Points into `decoded`, one pointer for each row, so `decoded` must not be resized while
    // these are in use.
    std::vector<png_bytep> rowPointers;
    int paletteEntries = 0;
};

// Called by libpng whenever it wants more of the file, with the Decoding given to png_set_read_fn.
void ReadBytes(png_structp png, png_bytep dest, png_size_t length) {
    Decoding* state = static_cast<Decoding*>(png_get_io_ptr(png));
    // Comparing with what is left, rather than adding to `at`, cannot overflow. png_error does not
    // return, so the copy runs only when all the bytes are there.
    if (length > state->file->size() - state->at) png_error(png, "file cut short");
    std::memcpy(dest, state->file->data() + state->at, length);
    state->at += length;
}

// The libpng part of ReadPng: fills `state.rows` and tells how it went.
ReadResult DecodePng(Decoding& state, const std::string& path) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state.error, png::KeepError,
                                             png::IgnoreWarning);
    if (png == nullptr) return ReadResult::kLibpngError;
    png_infop info = png_create_info_struct(png);
    // A libpng error in the calls below lands here a second time with a nonzero value. `png` and
    // `info` are set before this point and not reassigned until they are destroyed, so they still
    // hold their values after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return ReadResult::kLibpngError;
    }
    png_set_read_fn(png, &state, ReadBytes);
    png_read_info(png, info);
    // Held to 2^30 so that the conversion to int stays positive and a huge size still looks huge
    // to the size check.
    const int width = int(std::min<png_uint_32>(png_get_image_width(png, info), 1u << 30));
    const int height = int(std::min<png_uint_32>(png_get_image_height(png, info), 1u << 30));
    const bool indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    try {
        // The size check in this constructor runs before any pixel is decoded or any row buffer
        // allocated.
        state.rows.emplace(path, *state.use, width, height, indexed);
        if (interlaced && size_t(width) * size_t(height) > kMaxInterlacedPixels) {
            Fail(path + ": an interlaced PNG file of " + std::to_string(width) + "x" +
                 std::to_string(height) + " pixels; interlaced files of more than " +
                 std::to_string(kMaxInterlacedPixels) + " pixels are not read (save it " +
                 "without interlacing)");
        }
    } catch (const Failure& refused) {
        // The exception is turned into text so that the libpng structures can be destroyed here;
        // ReadPng raises it again.
        state.refusal = refused.what();
        png_destroy_read_struct(&png, &info, nullptr);
        return ReadResult::kRefused;
    }
    Picture& picture = state.rows->picture();
    size_t bytesPerPixel = 1;
    if (indexed) {
        // Spreads indices of 1, 2 or 4 bits to one byte each, which the row size and the index
        // check below count on.
        png_set_packing(png);
        png_colorp entries = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &entries, &n);
        state.paletteEntries = n;
        picture.paletteEntries = n;
        // Entries the file does not give stay black and opaque.
        picture.pal8.assign(768, 0);
        picture.alpha.assign(256, 0xFF);
        for (int i = 0; i < n && i < 256; ++i) {
            picture.pal8[3 * i] = entries[i].red;
            picture.pal8[3 * i + 1] = entries[i].green;
            picture.pal8[3 * i + 2] = entries[i].blue;
        }
        png_bytep alphas = nullptr;
        int numAlphas = 0;
        // The file may give fewer alphas than it has entries; the rest keep 0xFF.
        if (png_get_tRNS(png, info, &alphas, &numAlphas, nullptr) != 0) {
            for (int i = 0; i < numAlphas && i < 256; ++i) picture.alpha[i] = alphas[i];
        }
    } else {
        // Together these turn every other kind into 8-bit RGBA: low-depth greys and transparent
        // colours are expanded, 16-bit samples cut to 8, grey spread to three components, and an
        // opaque alpha added where there is none.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
        bytesPerPixel = 4;
    }
    png_set_interlace_handling(png);
    // Must follow all the transformations, as it makes the row size asked for below that of the
    // converted rows.
    png_read_update_info(png, info);
    const size_t rowBytes = size_t(width) * bytesPerPixel;
    // libpng writes rows of its own size into buffers sized by `rowBytes`, so a difference would
    // overrun or misread them.
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row layout");
    if (interlaced) {
        // Interlaced passes each fill in pixels across the picture, so no row is final until the
        // last pass.
        state.decoded.assign(rowBytes * size_t(height), 0);
        state.rowPointers.resize(size_t(height));
        for (int y = 0; y < height; ++y)
            state.rowPointers[y] = &state.decoded[size_t(y) * rowBytes];
        png_read_image(png, state.rowPointers.data());
    } else {
        state.decoded.assign(rowBytes, 0);
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = interlaced ? state.rowPointers[y] : state.decoded.data();
        // The one buffer is reused, which works because Row takes what it needs before the next
        // row is read.
        if (!interlaced) png_read_row(png, row, nullptr);
        if (indexed) {
            for (size_t x = 0; x < rowBytes; ++x) {
                // With a palette of 16 entries, index 16 is the first refused. The check covers
                // every row, including those that cropping or sampling will drop.
                if (row[x] >= state.paletteEntries) {
                    png_destroy_read_struct(&png, &info, nullptr);
                    return ReadResult::kBadIndex;
                }
            }
        }
        state.rows->Row(y, row);
    }
    // Reads what follows the pixels, so a file damaged or cut short there is refused as well.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return ReadResult::kOk;
}

}  // namespace

bool IsPng(const std::vector<uint8_t>& file) {
    // The size test comes first, as png_sig_cmp would otherwise read past a shorter file.
    return file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0;
}

Picture ReadPng(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use) {
    Decoding state;
    state.file = &file;
    state.use = &use;
    switch (DecodePng(state, path)) {
        case ReadResult::kOk:
            break;
        case ReadResult::kLibpngError:
            Fail(path + ": damaged PNG file (" +
                 (state.error.text[0] != 0 ? std::string(state.error.text)
                                           : std::string("libpng gave no reason")) +
                 ")");
        case ReadResult::kRefused:
            // The text already names the file, so it is passed on unchanged.
            Fail(state.refusal);
        case ReadResult::kBadIndex:
            Fail(path + ": damaged PNG file (a pixel uses an entry past the " +
                 std::to_string(state.paletteEntries) + " of its palette)");
    }
    // Reached only after kOk, when `rows` has been built and given every row.
    return state.rows->Take();
}

std::vector<uint8_t> EncodeIndexedPng(const uint8_t* pixels, int width, int height,
                                      const uint8_t* pal8) {
    std::string error;
    std::vector<uint8_t> out = png::EncodeIndexedPng(pixels, width, height, pal8, error);
    // An empty result is the sign of failure, with the reason left in `error`.
    if (out.empty()) Fail("cannot encode a PNG file (" + error + ")");
    return out;
}

std::vector<uint8_t> EncodeRgbPng(const uint8_t* rgb, int width, int height,
                                  const std::string& path) {
    std::string error;
    std::vector<uint8_t> out = png::EncodeRgbPng(rgb, width, height, error);
    if (out.empty()) Fail(path + ": cannot encode the PNG file (" + error + ")");
    return out;
}

}  // namespace qv7pack
