// The window host's drawing of the picture into its window surface.
#include "hosts/window/present.h"

#include <cstring>

#include "shared/changes/picture_change.h"
#include "shared/dac/dac.h"

namespace window {

SDL_Rect Letterbox(int w, int h) {
    SDL_Rect r{0, 0, w, h};
    if (int64_t(w) * kHeight > int64_t(h) * kWidth) {
        r.w = int(int64_t(h) * kWidth / kHeight);
        r.x = (w - r.w) / 2;
    } else {
        r.h = int(int64_t(w) * kHeight / kWidth);
        r.y = (h - r.h) / 2;
    }
    return r;
}

Presenter::Presenter() : shown_(kPixels) {}

void Presenter::Axis::Fit(int sources, int length) {
    source.resize(size_t(length));
    for (int i = 0; i < length; ++i)
        source[size_t(i)] = uint16_t((int64_t(2 * i + 1) * sources) / (2 * int64_t(length)));
    first.resize(size_t(sources) + 1);
    int i = 0;
    for (int s = 0; s <= sources; ++s) {
        while (i < length && source[size_t(i)] < s) ++i;
        first[size_t(s)] = i;
    }
}

// A new surface: where the picture goes in it, and black around it.
void Presenter::Layout(SDL_Surface* surface) {
    surface_ = surface;
    width_ = surface->w;
    height_ = surface->h;
    picture_ = Letterbox(width_, height_);
    columns_.Fit(kWidth, picture_.w);
    rows_.Fit(kHeight, picture_.h);
    if (picture_.w != width_ || picture_.h != height_)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

// The output pixels of the source rectangle `box`: each row drawn once and copied where the
// scale repeats it.
void Presenter::Draw(SDL_Surface* surface, const SDL_Rect& box) const {
    uint32_t t[256];
    std::memcpy(t, table_, sizeof t);
    const int x0 = columns_.first[size_t(box.x)], x1 = columns_.first[size_t(box.x + box.w)];
    const int y0 = rows_.first[size_t(box.y)], y1 = rows_.first[size_t(box.y + box.h)];
    const uint16_t* __restrict columns = columns_.source.data();
    uint8_t* base = static_cast<uint8_t*>(surface->pixels) + size_t(picture_.y) * surface->pitch +
                    size_t(picture_.x) * 4;
    const uint32_t* previous = nullptr;
    for (int y = y0; y < y1; ++y) {
        uint32_t* __restrict d = reinterpret_cast<uint32_t*>(base + size_t(y) * surface->pitch);
        const uint16_t from = rows_.source[size_t(y)];
        if (previous && rows_.source[size_t(y) - 1] == from) {
            std::memcpy(d + x0, previous + x0, size_t(x1 - x0) * 4);
        } else {
            const uint8_t* __restrict s = shown_.data() + size_t(from) * kWidth;
            for (int x = x0; x < x1; ++x) d[x] = t[s[columns[x]]];
        }
        previous = d;
    }
}

bool Presenter::Update(SDL_Surface* surface, const uint8_t* visible, const uint8_t* dac,
                       SDL_Rect& changed) {
    const bool fresh = surface != surface_ || surface->w != width_ || surface->h != height_;
    const bool colours = fresh || std::memcmp(dac, dac_, pc::kDacBytes) != 0;
    changes::Box changedBox;
    if (!colours) changedBox = changes::ChangedBox(shown_.data(), visible);
    const SDL_Rect box = colours ? SDL_Rect{0, 0, kWidth, kHeight}
                                 : SDL_Rect{changedBox.x, changedBox.y, changedBox.w, changedBox.h};
    if (box.w == 0) return false;
    std::memcpy(shown_.data() + box.y * kWidth, visible + box.y * kWidth, size_t(box.h) * kWidth);
    if (colours) {
        std::memcpy(dac_, dac, pc::kDacBytes);
        uint8_t rgb[pc::kDacBytes];
        dac::WidenPalette(dac, rgb);
        for (int i = 0; i < 256; ++i)
            table_[i] = SDL_MapRGB(surface->format, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    if (fresh) Layout(surface);
    Draw(surface, box);
    if (fresh) {
        changed = {0, 0, width_, height_};
    } else {
        const int x0 = columns_.first[size_t(box.x)], y0 = rows_.first[size_t(box.y)];
        changed = {picture_.x + x0, picture_.y + y0, columns_.first[size_t(box.x + box.w)] - x0,
                   rows_.first[size_t(box.y + box.h)] - y0};
    }
    return true;
}

bool Presenter::Refresh(SDL_Surface* surface, SDL_Rect& changed) {
    if (surface == surface_ && surface->w == width_ && surface->h == height_) return false;
    uint8_t dac[pc::kDacBytes];
    std::memcpy(dac, dac_, pc::kDacBytes);
    const std::vector<uint8_t> pixels = shown_;
    return Update(surface, pixels.data(), dac, changed);
}

}  // namespace window
