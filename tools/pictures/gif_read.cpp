// GIF reading through giflib record by record (never DGifSlurp, which allocates each image as
// it is declared): every image's size is checked before a row of it is decoded, and one line
// of it is held at a time unless it is interlaced.
#include "tools/pictures/gif_read.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "tools/messages/failure.h"
#include "tools/pictures/picture_rows.h"

namespace qv7pack {

namespace {

struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* to, int wanted) {
    Source& source = *static_cast<Source*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(wanted, 0)), source.bytes->size() - source.at);
    if (n > 0) std::memcpy(to, source.bytes->data() + source.at, n);
    source.at += n;
    return int(n);
}

// giflib's reason for an error code; it gives none for some failures (and no string for codes
// it does not know).
std::string Reason(int code) {
    const char* text = code != 0 ? GifErrorString(code) : nullptr;
    return text != nullptr ? std::string(text) : "the file is cut short or damaged";
}

// An open GIF file image, closed on every way out.
class GifFile {
  public:
    GifFile(const std::vector<uint8_t>& bytes, const std::string& path)
        : path_(path), source_{&bytes} {
        int error = 0;
        gif_ = DGifOpen(&source_, ReadFromMemory, &error);
        if (gif_ == nullptr) Fail(path + ": not a GIF file (" + Reason(error) + ")");
    }
    ~GifFile() {
        int error = 0;
        DGifCloseFile(gif_, &error);
    }
    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;
    GifFileType* operator->() const { return gif_; }

    // Fails with giflib's reason when `result` is GIF_ERROR.
    void Check(int result) const {
        if (result == GIF_ERROR) Fail(path_ + ": damaged GIF file (" + Reason(gif_->Error) + ")");
    }

    // The next record's type, reading extensions on the way: the last graphics control block
    // seen is kept in `control`.
    GifRecordType Next(GraphicsControlBlock& control) {
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            Check(DGifGetRecordType(gif_, &type));
            if (type != EXTENSION_RECORD_TYPE) return type;
            int code = 0;
            GifByteType* block = nullptr;
            Check(DGifGetExtension(gif_, &code, &block));
            while (block != nullptr) {
                if (code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) {
                    DGifExtensionToGCB(block[0], block + 1, &control);
                    code = 0;  // only the first block of the extension is the control block
                }
                Check(DGifGetExtensionNext(gif_, &block));
            }
        }
    }

    // The current image's code blocks passed over undecoded.
    void Skip() {
        int size = 0;
        GifByteType* block = nullptr;
        Check(DGifGetCode(gif_, &size, &block));
        while (block != nullptr) Check(DGifGetCodeNext(gif_, &block));
    }

    // The current image's pixels, row by row in the picture's order (an interlaced image is
    // read whole first), handed to `row(y, indices)`.
    template <typename RowFn>
    void ReadRows(RowFn&& row) {
        const GifImageDesc& desc = gif_->Image;
        std::vector<GifPixelType> line(size_t(desc.Width));
        if (!desc.Interlace) {
            for (int y = 0; y < desc.Height; ++y) {
                Check(DGifGetLine(gif_, line.data(), desc.Width));
                row(y, line.data());
            }
            return;
        }
        std::vector<GifPixelType> whole(size_t(desc.Width) * size_t(desc.Height));
        static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
                Check(DGifGetLine(gif_, &whole[size_t(y) * desc.Width], desc.Width));
            }
        }
        for (int y = 0; y < desc.Height; ++y) row(y, &whole[size_t(y) * desc.Width]);
    }

    const std::string& path() const { return path_; }

  private:
    std::string path_;
    Source source_;
    GifFileType* gif_ = nullptr;
};

// The image just described, checked: its own size within the use's, a colour table.
const ColorMapObject& CheckImage(GifFile& gif, const PictureUse& use, int k) {
    const GifImageDesc& desc = gif->Image;
    const std::string image = "image " + std::to_string(k + 1);
    if (desc.Width <= 0 || desc.Height <= 0) {
        Fail(gif.path() + ": damaged GIF file (" + image + " is " + std::to_string(desc.Width) +
             "x" + std::to_string(desc.Height) + " pixels)");
    }
    CheckDeclaredSize(gif.path() + " " + image, use, desc.Width, desc.Height);
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr) Fail(gif.path() + ": damaged GIF file (" + image + " has no colour table)");
    return *map;
}

[[noreturn]] void FailPastTable(const std::string& path, int k) {
    Fail(path + ": damaged GIF file (image " + std::to_string(k + 1) +
         " uses a colour past its table)");
}

// The screen's background colour, black where the file gives none.
void Background(GifFile& gif, uint8_t* rgba) {
    rgba[0] = rgba[1] = rgba[2] = 0, rgba[3] = 0xFF;
    const ColorMapObject* global = gif->SColorMap;
    if (global != nullptr && gif->SBackGroundColor < global->ColorCount) {
        const GifColorType& c = global->Colors[gif->SBackGroundColor];
        rgba[0] = c.Red, rgba[1] = c.Green, rgba[2] = c.Blue;
    }
}

GraphicsControlBlock NoControl() {
    return GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
}

}  // namespace

bool IsGif(const std::vector<uint8_t>& file) {
    return file.size() >= 6 && (std::memcmp(file.data(), "GIF87a", 6) == 0 ||
                                std::memcmp(file.data(), "GIF89a", 6) == 0);
}

Picture ReadGif(const std::vector<uint8_t>& file, const std::string& path, const PictureUse& use) {
    GifFile gif(file, path);
    const int width = gif->SWidth, height = gif->SHeight;
    CheckDeclaredSize(path, use, width, height);
    GraphicsControlBlock control = NoControl();
    if (gif.Next(control) != IMAGE_DESC_RECORD_TYPE) Fail(path + ": a GIF file without an image");
    gif.Check(DGifGetImageDesc(gif.operator->()));
    const ColorMapObject& map = CheckImage(gif, use, 0);
    const GifImageDesc desc = gif->Image;
    // What the image leaves uncovered, and its transparent pixels, show the background colour:
    // its entry where the table has it, else an entry of its own after the table's.
    int background = gif->SBackGroundColor;
    uint8_t backgroundRgba[4];
    Background(gif, backgroundRgba);
    PictureRows rows(path, use, width, height, true);
    Picture& picture = rows.picture();
    picture.pal8.assign(768, 0);
    picture.paletteEntries = map.ColorCount;
    for (int i = 0; i < map.ColorCount && i < 256; ++i) {
        picture.pal8[3 * i] = map.Colors[i].Red;
        picture.pal8[3 * i + 1] = map.Colors[i].Green;
        picture.pal8[3 * i + 2] = map.Colors[i].Blue;
    }
    const bool sameColour = background < map.ColorCount &&
                            std::memcmp(&picture.pal8[3 * background], backgroundRgba, 3) == 0;
    if (!sameColour && map.ColorCount < 256) {
        background = map.ColorCount;
        std::memcpy(&picture.pal8[3 * background], backgroundRgba, 3);
        picture.paletteEntries = map.ColorCount + 1;
    } else if (!sameColour) {
        background = 0;  // a full table: the nearest a viewer's screen would be
    }
    std::vector<uint8_t> row(static_cast<size_t>(width));
    int y = 0;
    auto blankUntil = [&](int end) {
        std::fill(row.begin(), row.end(), uint8_t(background));
        for (; y < end; ++y) rows.Row(y, row.data());
    };
    blankUntil(std::clamp(desc.Top, 0, height));
    gif.ReadRows([&](int imageY, const GifPixelType* line) {
        if (desc.Top + imageY != y || y >= height) return;
        std::fill(row.begin(), row.end(), uint8_t(background));
        for (int x = 0; x < desc.Width; ++x) {
            const int at = desc.Left + x;
            if (at < 0 || at >= width) continue;
            const int index = line[x];
            if (index == control.TransparentColor) continue;
            if (index >= map.ColorCount) FailPastTable(path, 0);
            row[size_t(at)] = uint8_t(index);
        }
        rows.Row(y++, row.data());
    });
    blankUntil(height);
    return rows.Take();
}

GifFrames ReadGifFrames(const std::vector<uint8_t>& file, const std::string& path,
                        const PictureUse& use, int maxImages,
                        const std::function<Picture(Picture&&)>& keep) {
    GifFile gif(file, path);
    const int width = gif->SWidth, height = gif->SHeight;
    CheckDeclaredSize(path, use, width, height);
    uint8_t background[4];
    Background(gif, background);
    const size_t pixels = size_t(width) * height;
    std::vector<uint8_t> screen(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) std::memcpy(&screen[4 * i], background, 4);

    GifFrames result;
    GraphicsControlBlock control = NoControl();
    std::vector<uint8_t> before;
    while (gif.Next(control) == IMAGE_DESC_RECORD_TYPE) {
        gif.Check(DGifGetImageDesc(gif.operator->()));
        const int k = result.images++;
        if (k >= maxImages) {
            gif.Skip();
            control = NoControl();
            continue;
        }
        const ColorMapObject& map = CheckImage(gif, use, k);
        const GifImageDesc desc = gif->Image;
        if (control.DisposalMode == DISPOSE_PREVIOUS) before = screen;
        gif.ReadRows([&](int imageY, const GifPixelType* line) {
            const int y = desc.Top + imageY;
            if (y < 0 || y >= height) return;
            for (int x = 0; x < desc.Width; ++x) {
                const int at = desc.Left + x;
                if (at < 0 || at >= width) continue;
                const int index = line[x];
                if (index == control.TransparentColor) continue;
                if (index >= map.ColorCount) FailPastTable(path, k);
                uint8_t* p = &screen[(size_t(y) * width + at) * 4];
                p[0] = map.Colors[index].Red, p[1] = map.Colors[index].Green;
                p[2] = map.Colors[index].Blue, p[3] = 0xFF;
            }
        });
        Picture frame;
        frame.path = path + " image " + std::to_string(k + 1);
        frame.width = width;
        frame.height = height;
        frame.rgba = screen;
        result.frames.push_back(keep(std::move(frame)));
        if (control.DisposalMode == DISPOSE_BACKGROUND) {
            const int left = std::max(0, desc.Left), top = std::max(0, desc.Top);
            const int right = std::min(width, desc.Left + desc.Width);
            const int bottom = std::min(height, desc.Top + desc.Height);
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    std::memcpy(&screen[(size_t(y) * width + x) * 4], background, 4);
                }
            }
        } else if (control.DisposalMode == DISPOSE_PREVIOUS) {
            screen.swap(before);
        }
        control = NoControl();
    }
    return result;
}

}  // namespace qv7pack
