// libimagequant behind a small class that releases what it holds.
#include "quantise.h"

#include <libimagequant.h>

#include <algorithm>
#include <unordered_map>

#include "files.h"

namespace qv7pack {

namespace {

// Reduces a picture to a palette and one index a pixel. The constructor looks at the picture and
// its sharers together: when they hold few enough colours it builds exact tables, else
// libimagequant makes a palette from their joint histogram. Map then hands out indices and a
// 768-byte palette by whichever way was taken, and the destructor releases the libimagequant
// objects.
uint32_t Key(const uint8_t* rgb) {
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

// The colours of the pictures, sorted, or nothing when there are more than `limit`.
std::vector<uint32_t> FewColours(const std::vector<const Picture*>& pictures, size_t limit) {
    std::unordered_map<uint32_t, bool> seen;
    for (const Picture* p : pictures) {
        const size_t count = size_t(p->width) * p->height;
        for (size_t i = 0; i < count; ++i) {
            uint8_t rgb[3];
            PixelColour(*p, i, rgb);
            seen.emplace(Key(rgb), true);
            // Stops at the first colour past the limit, so a picture of many colours is not read
            // to its end.
            if (seen.size() > limit) return {};
        }
    }
    std::vector<uint32_t> colours;
    for (const auto& [key, unused] : seen) colours.push_back(key);
    std::sort(colours.begin(), colours.end());
    return colours;
}

}  // namespace

Quantiser::Quantiser(const Picture& picture, const std::vector<const Picture*>& sharers,
                     int colours)
    : picture_(picture) {
    std::vector<const Picture*> all{&picture};
    all.insert(all.end(), sharers.begin(), sharers.end());
    const std::vector<uint32_t> few = FewColours(all, size_t(colours));
    const size_t count = size_t(picture.width) * picture.height;
    if (!few.empty()) {
        exact_ = true;
        exactPal8_.assign(768, 0);
        std::unordered_map<uint32_t, uint8_t> index;
        // Sorted colours make the palette depend only on the set of colours, not on where they
        // appear. With 000000h and FF8000h, the second gets index 1 and palette bytes 3 to 5 hold
        // FFh, 80h, 00h. Indices are one byte, so `colours` must not exceed 256.
        for (size_t i = 0; i < few.size(); ++i) {
            exactPal8_[3 * i] = uint8_t(few[i] >> 16);
            exactPal8_[3 * i + 1] = uint8_t(few[i] >> 8);
            exactPal8_[3 * i + 2] = uint8_t(few[i]);
            index[few[i]] = uint8_t(i);
        }
        exactPixels_.resize(count);
        for (size_t i = 0; i < count; ++i) exactPixels_[i] = index[Key(&picture.rgba[4 * i])];
        return;
    }

    attr_ = liq_attr_create();
    if (attr_ == nullptr || liq_set_max_colors(attr_, colours) != LIQ_OK) {
        Fail(picture.path + ": cannot quantise the picture (libimagequant refused its settings)");
    }
    // libimagequant keeps a pointer to these pixels and reads them again in Map, so the caller's
    // picture must stay alive and unchanged as long as this object.
    image_ = liq_image_create_rgba(attr_, picture.rgba.data(), picture.width, picture.height, 0);
    liq_histogram* histogram = liq_histogram_create(attr_);
    bool ok = image_ != nullptr && histogram != nullptr &&
              liq_histogram_add_image(histogram, attr_, image_) == LIQ_OK;
    for (const Picture* sharer : sharers) {
        if (!ok) break;
        std::vector<uint8_t> rgba(size_t(sharer->width) * sharer->height * 4);
        for (size_t i = 0; i < rgba.size() / 4; ++i) {
            PixelColour(*sharer, i, &rgba[4 * i]);
            // PixelColour fills three bytes; the fourth is alpha, set opaque so that it does not
            // count as a different colour.
            rgba[4 * i + 3] = 0xFF;
        }
        liq_image* other =
            liq_image_create_rgba(attr_, rgba.data(), sharer->width, sharer->height, 0);
        ok = other != nullptr && liq_histogram_add_image(histogram, attr_, other) == LIQ_OK;
        // Released before `rgba` goes, as the image points into it; the histogram keeps its own
        // colour counts.
        if (other != nullptr) liq_image_destroy(other);
    }
    ok = ok && liq_histogram_quantize(histogram, attr_, &result_) == LIQ_OK;
    if (histogram != nullptr) liq_histogram_destroy(histogram);
    if (!ok) Fail(picture.path + ": cannot quantise the picture (libimagequant failed)");
}

Quantiser::~Quantiser() {
    if (result_ != nullptr) liq_result_destroy(result_);
    if (image_ != nullptr) liq_image_destroy(image_);
    if (attr_ != nullptr) liq_attr_destroy(attr_);
}

std::vector<uint8_t> Quantiser::Map(float dithering, std::vector<uint8_t>& pal8) {
    if (exact_) {
        pal8 = exactPal8_;
        return exactPixels_;
    }
    std::vector<uint8_t> pixels(size_t(picture_.width) * picture_.height);
    // The level must be set before the remapping, which applies it; the exact way above ignores
    // `dithering`, having no error to spread.
    if (liq_set_dithering_level(result_, dithering) != LIQ_OK ||
        liq_write_remapped_image(result_, image_, pixels.data(), pixels.size()) != LIQ_OK) {
        Fail(picture_.path + ": cannot map the picture onto its palette (libimagequant failed)");
    }
    // The palette is final only after the mapping: libimagequant refines it there.
    const liq_palette* palette = liq_get_palette(result_);
    // Entries past the palette's count stay black.
    pal8.assign(768, 0);
    for (unsigned i = 0; i < palette->count && i < 256; ++i) {
        pal8[3 * i] = palette->entries[i].r;
        pal8[3 * i + 1] = palette->entries[i].g;
        pal8[3 * i + 2] = palette->entries[i].b;
    }
    return pixels;
}

}  // namespace qv7pack
