// libimagequant behind a small class that releases what it holds.
//
// Three cases, from the best to the most general:
//   the picture and its sharers have few colours together: the palette is those colours;
//   the picture alone has few: the palette keeps its colours exactly (fixed colours of
//     libimagequant) and gives the rest of the entries to the sharers;
//   otherwise: one palette quantised from all of them, the picture dithered onto it.
#include "tools/pictures/quantise.h"

#include <dlfcn.h>
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <unordered_map>

#include "tools/messages/failure.h"

namespace qv7pack {

namespace {

uint32_t Key(const uint8_t* rgb) {
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

// The colours of the pictures, sorted, or nothing when there are more than `limit`.
std::vector<uint32_t> FewColours(const std::vector<const Picture*>& pictures, size_t limit) {
    std::unordered_map<uint32_t, bool> seen;
    for (const Picture* p : pictures) {
        const size_t count = size_t(p->width) * p->height;
        for (size_t i = 0; i < count; ++i) {
            seen.emplace(Key(PixelColour(*p, i).data()), true);
            if (seen.size() > limit) return {};
        }
    }
    std::vector<uint32_t> colours;
    for (const auto& [key, unused] : seen) colours.push_back(key);
    std::sort(colours.begin(), colours.end());
    return colours;
}

// A picture's pixels in libimagequant's form, 4 bytes each, opaque.
std::vector<uint8_t> Rgba(const Picture& p) {
    std::vector<uint8_t> rgba(size_t(p.width) * p.height * 4);
    for (size_t i = 0; i < rgba.size() / 4; ++i) {
        const std::array<uint8_t, 3> rgb = PixelColour(p, i);
        std::copy(rgb.begin(), rgb.end(), &rgba[4 * i]);
        rgba[4 * i + 3] = 0xFF;
    }
    return rgba;
}

// libimagequant's OpenMP threads spin while they wait for work: on a machine busy with other
// work they cost more time than they save, so it works on the calling thread alone.
void OneThread() {
    using SetThreads = void (*)(int);
    static const bool once = [] {
        const auto set = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
        if (set != nullptr) set(1);
        return true;
    }();
    (void)once;
}

void Put(std::vector<uint8_t>& pal8, size_t entry, uint32_t key) {
    pal8[3 * entry] = uint8_t(key >> 16);
    pal8[3 * entry + 1] = uint8_t(key >> 8);
    pal8[3 * entry + 2] = uint8_t(key);
}

}  // namespace

Quantiser::Quantiser(const Picture& picture, const std::vector<const Picture*>& sharers,
                     int colours, int speed, const std::vector<uint32_t>& fixed)
    : picture_(picture) {
    OneThread();
    std::vector<const Picture*> all{&picture};
    all.insert(all.end(), sharers.begin(), sharers.end());
    std::vector<uint32_t> own = FewColours(all, size_t(colours));
    const bool allExact = !own.empty();
    if (!allExact) own = FewColours({&picture}, size_t(colours));
    exact_ = !own.empty();

    attr_ = liq_attr_create();
    if (attr_ == nullptr || liq_set_max_colors(attr_, colours) != LIQ_OK ||
        (speed != 0 && liq_set_speed(attr_, speed) != LIQ_OK)) {
        Fail(picture.path + ": cannot quantise the picture (libimagequant refused its settings)");
    }
    exactPal8_.assign(768, 0);
    if (exact_ && !allExact) {
        // The picture's colours fixed, the sharers' colours quantised into the other entries.
        liq_histogram* histogram = liq_histogram_create(attr_);
        bool ok = histogram != nullptr;
        for (uint32_t key : own) {
            const liq_color c = {uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key), 0xFF};
            ok = ok && liq_histogram_add_fixed_color(histogram, c, 0) == LIQ_OK;
        }
        for (const Picture* sharer : sharers) {
            std::vector<uint8_t> rgba = Rgba(*sharer);
            liq_image* image =
                ok ? liq_image_create_rgba(attr_, rgba.data(), sharer->width, sharer->height, 0)
                   : nullptr;
            ok = image != nullptr && liq_histogram_add_image(histogram, attr_, image) == LIQ_OK;
            if (image != nullptr) liq_image_destroy(image);
        }
        ok = ok && liq_histogram_quantize(histogram, attr_, &result_) == LIQ_OK;
        if (histogram != nullptr) liq_histogram_destroy(histogram);
        if (ok) {
            const liq_palette* palette = liq_get_palette(result_);
            entries_ = std::min(palette->count, 256u);
            for (size_t i = 0; i < entries_; ++i) {
                const liq_color& c = palette->entries[i];
                Put(exactPal8_, i, uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        }
    }
    // The index of each of the picture's colours. Without libimagequant's palette (all colours
    // exact), or should it lack one of the fixed colours, the palette is the colours alone.
    std::unordered_map<uint32_t, uint8_t> index;
    for (int i = int(entries_) - 1; i >= 0; --i) index[Key(&exactPal8_[3 * i])] = uint8_t(i);
    const bool complete =
        std::all_of(own.begin(), own.end(), [&](uint32_t k) { return index.count(k) > 0; });
    if (exact_ && (entries_ == 0 || !complete)) {
        index.clear();
        entries_ = own.size();
        for (size_t i = 0; i < own.size(); ++i) {
            Put(exactPal8_, i, own[i]);
            index[own[i]] = uint8_t(i);
        }
    }
    if (exact_) {
        exactPixels_.resize(size_t(picture.width) * picture.height);
        for (size_t i = 0; i < exactPixels_.size(); ++i) {
            exactPixels_[i] = index[Key(&picture.rgba[4 * i])];
        }
        return;
    }

    // One palette for all of them; the picture is mapped onto it, dithered, in Map.
    image_ = liq_image_create_rgba(attr_, picture.rgba.data(), picture.width, picture.height, 0);
    liq_histogram* histogram = liq_histogram_create(attr_);
    bool ok = image_ != nullptr && histogram != nullptr &&
              liq_histogram_add_image(histogram, attr_, image_) == LIQ_OK;
    for (uint32_t key : fixed) {
        const liq_color c = {uint8_t(key >> 16), uint8_t(key >> 8), uint8_t(key), 0xFF};
        ok = ok && liq_histogram_add_fixed_color(histogram, c, 0) == LIQ_OK;
    }
    for (const Picture* sharer : sharers) {
        if (!ok) break;
        std::vector<uint8_t> rgba = Rgba(*sharer);
        liq_image* other =
            liq_image_create_rgba(attr_, rgba.data(), sharer->width, sharer->height, 0);
        ok = other != nullptr && liq_histogram_add_image(histogram, attr_, other) == LIQ_OK;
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

Indexed Quantiser::Map(float dithering) {
    Indexed mapped;
    std::vector<uint8_t>& pal8 = mapped.pal8;
    if (exact_) {
        pal8.assign(exactPal8_.begin(), exactPal8_.begin() + 3 * entries_);
        mapped.pixels = exactPixels_;
        return mapped;
    }
    std::vector<uint8_t>& pixels = mapped.pixels;
    pixels.resize(size_t(picture_.width) * picture_.height);
    if (liq_set_dithering_level(result_, dithering) != LIQ_OK ||
        liq_write_remapped_image(result_, image_, pixels.data(), pixels.size()) != LIQ_OK) {
        Fail(picture_.path + ": cannot map the picture onto its palette (libimagequant failed)");
    }
    // The palette is final only after the mapping: libimagequant refines it there.
    const liq_palette* palette = liq_get_palette(result_);
    pal8.assign(3 * std::min(palette->count, 256u), 0);
    for (size_t i = 0; i < pal8.size() / 3; ++i) {
        pal8[3 * i] = palette->entries[i].r;
        pal8[3 * i + 1] = palette->entries[i].g;
        pal8[3 * i + 2] = palette->entries[i].b;
    }
    return mapped;
}

}  // namespace qv7pack
