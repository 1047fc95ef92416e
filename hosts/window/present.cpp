// The window host's drawing of the picture into its window surface.
#include "hosts/window/present.h"

#include <cstring>

namespace window {

// Cross-multiplying in 64 bits compares the proportions without division or overflow. A 640x480
// picture in 1920x1080 gives 921600 > 691200, so the height is kept, the width becomes 1440 and x
// is 240. Equal proportions take the other branch and fill the output.
SDL_Rect Letterbox(int w, int h, int width, int height) {
    SDL_Rect r{0, 0, w, h};
    if (int64_t(w) * height > int64_t(h) * width) {
        r.w = int(int64_t(h) * width / height);
        r.x = (w - r.w) / 2;
    } else {
        r.h = int(int64_t(w) * height / width);
        r.y = (h - r.h) / 2;
    }
    return r;
}

bool AllBlack(const pc::VisiblePicture& picture) {
    bool black[256];
    // An index is black when its red, green and blue are all zero, so several indices can count as
    // black.
    for (int i = 0; i < 256; ++i)
        black[i] = (picture.dac[3 * i] | picture.dac[3 * i + 1] | picture.dac[3 * i + 2]) == 0;
    const uint8_t* p = picture.pixels;
    const uint32_t n = picture.Pixels();
    if (!black[p[0]]) return false;
    // One colour throughout, as after a mode set: each pixel equals the one after it.
    if (std::memcmp(p, p + 1, n - 1) == 0) return true;
    // Reached only when the indices differ, which can still be black throughout if each one maps
    // to black.
    for (uint32_t i = 1; i < n; ++i) {
        if (!black[p[i]]) return false;
    }
    return true;
}

void Axis::Fit(int sources, int length) {
    source.resize(size_t(length));
    // The centre of output pixel i lies at (2i + 1) / 2, hence the doubled terms. With 2 sources
    // over 3 outputs, source becomes 0, 1, 1 and first becomes 0, 1, 3.
    for (int i = 0; i < length; ++i)
        source[size_t(i)] = uint16_t((int64_t(2 * i + 1) * sources) / (2 * int64_t(length)));
    first.resize(size_t(sources) + 1);
    int i = 0;
    // One forward pass is enough because source never decreases. When the picture is shrunk, a
    // source pixel with no output gets the same first as the next one, so its range is empty.
    for (int s = 0; s <= sources; ++s) {
        while (i < length && source[size_t(i)] < s) ++i;
        first[size_t(s)] = i;
    }
}

// A new surface: where the picture goes in it, and black around it.
void Presenter::Layout(SDL_Surface* surface, int width, int height) {
    surface_ = surface;
    shownWidth_ = width;
    shownHeight_ = height;
    width_ = surface->w;
    height_ = surface->h;
    picture_ = Letterbox(width_, height_, shownWidth_, shownHeight_);
    columns_.Fit(shownWidth_, picture_.w);
    rows_.Fit(shownHeight_, picture_.h);
    if (picture_.w != width_ || picture_.h != height_)
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
}

namespace {

// One row of a picture scaled by a whole `Scale`: each source pixel's colour written Scale
// times, with no look-up of where an output pixel comes from.
template <int Scale>
void RepeatRow(uint32_t* __restrict d, const uint8_t* __restrict s, int n, const uint32_t* t) {
    for (int i = 0; i < n; ++i) {
        const uint32_t c = t[s[i]];
        for (int j = 0; j < Scale; ++j) d[Scale * i + j] = c;
    }
}

}  // namespace

// The output pixels of the source rectangle `box`: each row drawn once and copied where the
// scale repeats it.
void Presenter::Draw(SDL_Surface* surface, const pc::VisiblePicture& picture,
                     const SDL_Rect& box) const {
    uint32_t t[256];
    std::memcpy(t, table_, sizeof t);
    // Half-open output ranges. A box reaching the picture's edge reads the extra last entry of
    // first.
    const int x0 = columns_.first[size_t(box.x)], x1 = columns_.first[size_t(box.x + box.w)];
    const int y0 = rows_.first[size_t(box.y)], y1 = rows_.first[size_t(box.y + box.h)];
    const uint16_t* __restrict columns = columns_.source.data();
    // Only the width decides this, since repeated rows are found through rows_. 1920 over 640
    // gives 3; multiples above 3 and uneven scales use the column look-up.
    const int whole = picture_.w % shownWidth_ == 0 ? picture_.w / shownWidth_ : 0;
    uint8_t* base = static_cast<uint8_t*>(surface->pixels) + size_t(picture_.y) * surface->pitch +
                    size_t(picture_.x) * 4;
    const uint32_t* previous = nullptr;
    for (int y = y0; y < y1; ++y) {
        uint32_t* __restrict d = reinterpret_cast<uint32_t*>(base + size_t(y) * surface->pitch);
        const uint16_t from = rows_.source[size_t(y)];
        const uint8_t* __restrict s = picture.pixels + size_t(from) * size_t(shownWidth_);
        // A null previous keeps y - 1 from being read before a row has been drawn in this call.
        if (previous && rows_.source[size_t(y) - 1] == from) {
            std::memcpy(d + x0, previous + x0, size_t(x1 - x0) * 4);
        } else if (whole == 1) {
            RepeatRow<1>(d + x0, s + box.x, box.w, t);
        } else if (whole == 2) {
            RepeatRow<2>(d + x0, s + box.x, box.w, t);
        } else if (whole == 3) {
            RepeatRow<3>(d + x0, s + box.x, box.w, t);
        } else {
            // columns counts from the picture's left edge, so s is not advanced by box.x here as
            // it is for RepeatRow.
            for (int x = x0; x < x1; ++x) d[x] = t[s[columns[x]]];
        }
        previous = d;
    }
}

std::optional<SDL_Rect> Presenter::Update(SDL_Surface* surface, const core::ShownPicture& shown,
                                          const core::Change& change) {
    const pc::VisiblePicture picture = shown.Picture();
    const bool fresh = surface != surface_ || surface->w != width_ || surface->h != height_ ||
                       picture.width != shownWidth_ || picture.height != shownHeight_;
    // A new surface may have another pixel format, so its table is rebuilt even when the DAC
    // stayed the same.
    const bool colours = fresh || change.colours;
    const SDL_Rect box = colours ? SDL_Rect{0, 0, picture.width, picture.height}
                                 : SDL_Rect{change.box.x, change.box.y, change.box.w, change.box.h};
    if (box.w == 0) return std::nullopt;
    if (colours) {
        const uint8_t* rgb = shown.Rgb();
        for (int i = 0; i < 256; ++i)
            table_[i] = SDL_MapRGB(surface->format, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    }
    // Layout must precede Draw: it sets the axes Draw reads, and its black fill covers the whole
    // surface.
    if (fresh) Layout(surface, picture.width, picture.height);
    Draw(surface, picture, box);
    if (fresh) return SDL_Rect{0, 0, width_, height_};
    const int x0 = columns_.first[size_t(box.x)], y0 = rows_.first[size_t(box.y)];
    return SDL_Rect{picture_.x + x0, picture_.y + y0, columns_.first[size_t(box.x + box.w)] - x0,
                    rows_.first[size_t(box.y + box.h)] - y0};
}

// After Forget the stored pointer is null, so the surface counts as new. Update then finds it
// fresh and draws everything, which is why an empty change is enough.
std::optional<SDL_Rect> Presenter::Refresh(SDL_Surface* surface, const core::ShownPicture& shown) {
    if (surface == surface_ && surface->w == width_ && surface->h == height_) return std::nullopt;
    return Update(surface, shown, {});
}

}  // namespace window
