// JPEG reading with libjpeg from memory. libjpeg reports errors by longjmp, so the C++ objects
// live in the Decoding outside the function that holds the jump buffer; its memory is bounded
// (a progressive file holds all its coefficients) and a file that needs more is refused.
#include "tools/pictures/jpeg_read.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>

#include "tools/messages/failure.h"
#include "tools/pictures/picture_rows.h"

namespace qv7pack {

namespace {

// Decodes a JPEG held in memory into an upright picture. ReadJpeg owns a Decoding and hands it to
// Decode, which reads the header and orientation, checks the declared size before any pixels are
// decoded, and feeds the scan lines to PictureRows as they come. A libjpeg error jumps back into
// Decode, which returns a ReadResult that ReadJpeg turns into a failure message. Turning comes
// last: Upright rearranges the finished picture, so everything before it works on rows in their
// stored order.
constexpr long kMaxDecoderMemory = 200L << 20;

// The manager must stay the first member: libjpeg knows only its address, and KeepErrorAndJump
// casts that address back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The text is formatted before the jump, while
// cinfo still holds the message's parameters. The jump runs no destructors on its way.
void KeepErrorAndJump(j_common_ptr cinfo) {
    ErrorManager* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->text);
    std::longjmp(error->jump, 1);
}

// Warnings and trace messages end here, so data that libjpeg can recover from is decoded on
// silently; real errors go through error_exit.
void IgnoreMessage(j_common_ptr, int) {}

enum class ReadResult { kOk, kLibjpegError, kRefused };

// Lives in ReadJpeg's frame, so its values remain defined after a longjmp into Decode and its
// members are destroyed normally.
struct Decoding {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    std::string refusal;
    std::optional<PictureRows> rows;
    std::vector<uint8_t> line, rgba;
    int orientation = 1;
    // The full size, before the library's scaling; ReadJpeg compares the finished picture with it.
    int width = 0, height = 0;  // upright
};

// Takes the most significant byte first, from the front or the back: 01 12 read as big-endian and
// 12 01 as little-endian both give 0x0112. The caller checks that the bytes exist.
uint32_t Get(const uint8_t* p, int bytes, bool big) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint32_t(p[big ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return v;
}

// The libjpeg part of ReadJpeg.
ReadResult Decode(Decoding& state, const std::vector<uint8_t>& file, const std::string& path,
                  const PictureUse& use) {
    jpeg_decompress_struct& cinfo = state.cinfo;
    cinfo.err = jpeg_std_error(&state.error.manager);
    state.error.manager.error_exit = KeepErrorAndJump;
    state.error.manager.emit_message = IgnoreMessage;
    state.error.text[0] = 0;
    // Must be set before the first libjpeg call that can fail. It returns 0 now and 1 when
    // KeepErrorAndJump comes back here.
    if (setjmp(state.error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return ReadResult::kLibjpegError;
    }
    jpeg_create_decompress(&cinfo);
    // Possible only after jpeg_create_decompress, which makes the memory manager.
    cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    // Must precede jpeg_read_header, which otherwise skips APP1 segments without keeping them.
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    // A file can hold several APP1 segments, XMP among them; those without an orientation give 1
    // and the search goes on.
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            state.orientation = ExifOrientation(m->data, m->data_length);
            if (state.orientation != 1) break;
        }
    }
    // Orientations 5 to 8 exchange the axes: 4000x3000 stored is 3000x4000 upright, the size that
    // the use is compared with.
    const bool swapped = state.orientation >= 5;
    state.width = int(swapped ? cinfo.image_height : cinfo.image_width);
    state.height = int(swapped ? cinfo.image_width : cinfo.image_height);
    try {
        CheckDeclaredSize(path, use, state.width, state.height);
    } catch (const Failure& refused) {
        // The failure is held back as text so that the decompressor is destroyed before ReadJpeg
        // reports it.
        state.refusal = refused.what();
        jpeg_destroy_decompress(&cinfo);
        return ReadResult::kRefused;
    }
    // The library's own scaling, by no more than the rows would average down by.
    if (!use.crop && use.width > 0 && use.height > 0) {
        // For 4000x3000 wanted at 320x200 the factor is min(6, 7) = 6, so the library decodes at a
        // quarter, 1000x750, still over twice the wanted size each way.
        const int factor = std::min(state.width / (2 * use.width), state.height / (2 * use.height));
        cinfo.scale_num = 1;
        cinfo.scale_denom = factor >= 8 ? 8 : factor >= 4 ? 4 : factor >= 2 ? 2 : 1;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but not CMYK into RGB, so the loop below does that step.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    const int width = int(cinfo.output_width), height = int(cinfo.output_height);
    state.rows.emplace(path, use, width, height, false, swapped);
    state.line.assign(size_t(width) * 4, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Read before the call, since jpeg_read_scanlines advances output_scanline.
        const int y = int(cinfo.output_scanline);
        JSAMPROW row = state.line.data();
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Inverted CMYK, as Adobe's applications write it.
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &state.line[4 * size_t(x)];
                // With the Adobe marker 255 means no ink and the bytes are used as they are;
                // otherwise they are complemented first. A colour of 200 under a k of 128 gives
                // (25600 + 127) / 255 = 100.
                const int k = cinfo.saw_Adobe_marker ? p[3] : 255 - p[3];
                for (int c = 0; c < 3; ++c) {
                    const int v = cinfo.saw_Adobe_marker ? p[c] : 255 - p[c];
                    p[c] = uint8_t((v * k + 127) / 255);
                }
                p[3] = 0xFF;
            }
        }
        state.rows->Row(y, state.line.data());
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return ReadResult::kOk;
}

// `picture` turned upright from EXIF orientation `orientation` (2 to 8: mirrored, turned a
// half, mirrored across the diagonal, turned a quarter clockwise, ...).
Picture Upright(const Picture& picture, int orientation) {
    const bool swapped = orientation >= 5;
    const int w = picture.width, h = picture.height;
    // The copy carries the other fields over, and its pixel buffer already fits, as turning keeps
    // the pixel count.
    Picture out = picture;
    out.width = swapped ? h : w;
    out.height = swapped ? w : h;
    if (swapped) std::swap(out.fileWidth, out.fileHeight);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // The stored pixel shown at (x, y).
            int sx = x, sy = y;
            // For orientation 6 and a stored 3x2 picture, (0, 0) is taken from (0, 1): the bottom
            // left corner moves to the top left, a quarter turn clockwise.
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x, sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y, sy = x;
                    break;
                case 6:
                    sx = y, sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y, sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y, sy = x;
                    break;
                default:
                    break;
            }
            std::memcpy(&out.rgba[(size_t(y) * out.width + x) * 4],
                        &picture.rgba[(size_t(sy) * w + sx) * 4], 4);
        }
    }
    return out;
}

}  // namespace

bool IsJpeg(const std::vector<uint8_t>& file) {
    return file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF;
}

int ExifOrientation(const uint8_t* data, size_t length) {
    // 14 bytes are the 6 of the Exif prefix and the 8 of the TIFF header, which the reads below
    // rely on.
    if (length < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) return 1;
    const uint8_t* tiff = data + 6;
    const size_t size = length - 6;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
    if (Get(tiff + 2, 2, big) != 42) return 1;
    const uint32_t ifd = Get(tiff + 4, 4, big);
    // The size is at least 8 here, so the subtraction cannot wrap; the entry count's two bytes
    // must fit.
    if (ifd > size - 2) return 1;
    const uint32_t entries = Get(tiff + ifd, 2, big);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t at = size_t(ifd) + 2 + 12 * size_t(i);
        if (at + 12 > size) return 1;
        const uint8_t* entry = tiff + at;
        if (Get(entry, 2, big) != 0x0112) continue;
        // A SHORT, held in the first two bytes of the value field.
        const uint32_t value = Get(entry + 2, 2, big) == 3 ? Get(entry + 8, 2, big) : 1;
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

Picture ReadJpeg(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use) {
    Decoding state;
    switch (Decode(state, file, path, use)) {
        case ReadResult::kOk:
            break;
        case ReadResult::kLibjpegError: {
            const int code = state.error.manager.msg_code;
            if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) {
                Fail(path + ": this JPEG file needs more than the " +
                     std::to_string(kMaxDecoderMemory >> 20) + " MB qv7pack gives a " +
                     "decoder (a progressive file this large; save it as a baseline JPEG or PNG)");
            }
            Fail(path + ": damaged JPEG file (" +
                 (state.error.text[0] != 0 ? std::string(state.error.text)
                                           : std::string("libjpeg gave no reason")) +
                 ")");
        }
        case ReadResult::kRefused:
            Fail(state.refusal);
    }
    Picture picture = state.rows->Take();
    if (state.orientation != 1) picture = Upright(picture, state.orientation);
    // PictureRows was told only the size after the library's scaling, so a picture that came out
    // at another size gets the full upright one here.
    if (picture.width != state.width || picture.height != state.height) {
        picture.fileWidth = state.width, picture.fileHeight = state.height;
    }
    return picture;
}

}  // namespace qv7pack
