// Presenting the machine's picture in the window's own surface, with no renderer: the host
// scales the picture itself (nearest pixel, the largest 4:3 rectangle centred, black around it)
// and draws only the rectangle of it that changed since the last retrace, so that only those rows
// go to the display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "machine/vga.h"

namespace window {

// True when every pixel of `picture` shows black through its DAC: what a window with a black
// background shows before anything is drawn into it.
bool AllBlack(const pc::VisiblePicture& picture);

// The largest rectangle of a `width` x `height` picture's proportions centred in a w x h output.
SDL_Rect Letterbox(int w, int h, int width, int height);

// Where each output pixel along one axis takes its source pixel from (the one under its centre),
// and the first output pixel of each source pixel (one more entry: the length).
struct Axis {
    std::vector<uint16_t> source;
    std::vector<int> first;
    void Fit(int sources, int length);
};

// Keeps a window surface (4 bytes a pixel, any layout of them) showing the machine's picture;
// before the first one, a black picture of the VGA's visible size.
class Presenter {
  public:
    Presenter();

    // Brings `surface` up to date with `picture`: the part of the surface that changed, when any
    // did. A surface other than the last one (new, resized) is drawn whole.
    std::optional<SDL_Rect> Update(SDL_Surface* surface, const pc::VisiblePicture& picture);
    // Draws the picture last shown into `surface` if that is not the surface it was drawn into:
    // all of the surface, when it did.
    std::optional<SDL_Rect> Refresh(SDL_Surface* surface);
    // The surface given is not the last one, whatever its address and size.
    void Forget() { surface_ = nullptr; }

    // What the surface shows.
    pc::VisiblePicture Shown() const {
        return {shownWidth_, shownHeight_, shown_.data(), dac_, dacChanges_};
    }

  private:
    void Layout(SDL_Surface* surface);
    void Draw(SDL_Surface* surface, const SDL_Rect& box) const;

    SDL_Surface* surface_ = nullptr;  // the surface last drawn into
    int width_ = 0, height_ = 0;
    SDL_Rect picture_ = {};  // where the picture lies in it
    Axis columns_, rows_;
    uint32_t table_[256] = {};  // the DAC as pixels of the surface's format
    int shownWidth_ = pc::kVisibleWidth, shownHeight_ = pc::kVisibleHeight;
    std::vector<uint8_t> shown_;
    uint8_t dac_[pc::kDacBytes] = {};
    uint64_t dacChanges_ = 0;
};

}  // namespace window
