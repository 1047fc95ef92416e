// Presenting the machine's picture in the window's own surface, with no renderer: the host
// scales the picture itself (nearest pixel, the largest 4:3 rectangle centred, black around it)
// and draws only the rectangle of it that changed since the last retrace, so that only those rows
// go to the display.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "hosts/core/shown_picture.h"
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

// Keeps a window surface (4 bytes a pixel, any layout of them) showing the host core's picture.
class Presenter {
  public:
    // Brings `surface` up to date with `shown`, of which `change` changed since the last
    // Update: the part of the surface that changed, when any did. A surface other than the last
    // one (new, resized, or after Forget) is drawn whole.
    std::optional<SDL_Rect> Update(SDL_Surface* surface, const core::ShownPicture& shown,
                                   const core::Change& change);
    // Draws `shown` into `surface` if that is not the surface it was drawn into: all of the
    // surface, when it did.
    std::optional<SDL_Rect> Refresh(SDL_Surface* surface, const core::ShownPicture& shown);
    // The surface given is not the last one, whatever its address and size.
    void Forget() { surface_ = nullptr; }

  private:
    void Layout(SDL_Surface* surface, int width, int height);
    void Draw(SDL_Surface* surface, const pc::VisiblePicture& picture, const SDL_Rect& box) const;

    SDL_Surface* surface_ = nullptr;  // the surface last drawn into
    int width_ = 0, height_ = 0;
    int shownWidth_ = 0, shownHeight_ = 0;  // the picture's size it was laid out for
    SDL_Rect picture_ = {};                 // where the picture lies in it
    Axis columns_, rows_;
    uint32_t table_[256] = {};  // the DAC as pixels of the surface's format
};

}  // namespace window
