// Presenting the machine's picture in the window's own surface, with no renderer: the host
// scales the picture itself (nearest pixel, the largest 4:3 rectangle centred, black around it)
// and draws only the rectangle of it that changed since the last retrace, so that only those rows
// go to the display. Kept apart from the window so that bench/present_bench.cpp can time it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "machine/vga.h"

namespace window {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kPixels = pc::kVisibleBytes;

// The largest rectangle of 4:3 proportions centred in a w x h output.
SDL_Rect Letterbox(int w, int h);

// Keeps a window surface (4 bytes a pixel, any layout of them) showing the machine's picture.
class Presenter {
  public:
    Presenter();

    // Brings `surface` up to date with the 640x480 palette indices `visible` seen through the
    // 768 6-bit components of `dac`. True, with the part of the surface that changed in
    // `changed`, when any did; a surface other than the last one (new, resized) is drawn whole.
    bool Update(SDL_Surface* surface, const uint8_t* visible, const uint8_t* dac,
                SDL_Rect& changed);
    // Draws the picture last shown into `surface` if that is not the surface it was drawn into;
    // true, with all of it in `changed`, when it did.
    bool Refresh(SDL_Surface* surface, SDL_Rect& changed);
    // The surface given is not the last one, whatever its address and size.
    void Forget() { surface_ = nullptr; }

    // What the surface shows: indices and DAC.
    const uint8_t* Pixels() const { return shown_.data(); }
    const uint8_t* Dac() const { return dac_; }

  private:
    // Where each output pixel along one axis takes its source pixel from (the one under its
    // centre), and the first output pixel of each source pixel (one more entry: the length).
    struct Axis {
        std::vector<uint16_t> source;
        std::vector<int> first;
        void Fit(int sources, int length);
    };

    void Layout(SDL_Surface* surface);
    void Draw(SDL_Surface* surface, const SDL_Rect& box) const;

    SDL_Surface* surface_ = nullptr;  // the surface last drawn into
    int width_ = 0, height_ = 0;
    SDL_Rect picture_ = {};  // where the picture lies in it
    Axis columns_, rows_;
    uint32_t table_[256] = {};  // the DAC as pixels of the surface's format
    uint8_t dac_[pc::kDacBytes] = {};
    std::vector<uint8_t> shown_;
};

}  // namespace window
