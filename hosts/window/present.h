// Presenting the machine's picture: the DAC as a table of 256 opaque 32-bit colours, rebuilt only
// when the DAC has changed, and the 307,200 visible indices looked up through it into a streaming
// texture. Kept apart from the window so that bench/present_bench.cpp can time it alone.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "encodings/dac.h"

namespace window {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kPixels = kWidth * kHeight;

// 32-bit pixels 0xXXRRGGBB with no alpha to blend: the X server's own layout, which the software
// renderer copies as it is and GL takes as BGRA.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_RGB888;


// One row of 640 indices into 32-bit pixels, each `Scale` pixels wide. The table is a local
// copy and eight indices are read at once, so that no store into `d` (which might alias either
// input, for all the compiler knows) forces a reload: four times faster than the plain loop.
template <int Scale>
inline void ConvertRow(const uint8_t* s, const uint32_t* t, uint32_t* d) {
    for (int x = 0; x < kWidth; x += 8) {
        uint64_t v;
        std::memcpy(&v, s + x, 8);  // little-endian: the first index in the low byte
        for (int i = 0; i < 8; ++i) {
            const uint32_t p = t[v >> 8 * i & 0xFF];
            for (int k = 0; k < Scale; ++k) d[(x + i) * Scale + k] = p;
        }
    }
}

// 640x480 palette indices into 32-bit pixels, each index a `scale` x `scale` block (1 to 4),
// rows of the result `pitch` bytes apart. A scaled row is drawn once and then copied.
inline void ConvertPicture(const uint8_t* indices, const uint32_t* table, void* pixels, int pitch,
                           int scale = 1) {
    uint32_t t[256];
    std::memcpy(t, table, sizeof t);
    const size_t rowBytes = size_t(kWidth) * scale * 4;
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* s = indices + y * kWidth;
        uint8_t* row = static_cast<uint8_t*>(pixels) + size_t(y) * scale * pitch;
        uint32_t* d = reinterpret_cast<uint32_t*>(row);
        switch (scale) {
            case 2:
                ConvertRow<2>(s, t, d);
                break;
            case 3:
                ConvertRow<3>(s, t, d);
                break;
            case 4:
                ConvertRow<4>(s, t, d);
                break;
            default:
                ConvertRow<1>(s, t, d);
                break;
        }
        for (int k = 1; k < scale; ++k) std::memcpy(row + size_t(k) * pitch, row, rowBytes);
    }
}

// The streaming texture of the picture: 640x480 pixels of kTextureFormat, or each of them
// `scale` x `scale`, sampled nearest, copied without blending. Null when the renderer cannot
// make it.
inline SDL_Texture* CreatePictureTexture(SDL_Renderer* renderer, int scale = 1) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, kTextureFormat, SDL_TEXTUREACCESS_STREAMING,
                                             kWidth * scale, kHeight * scale);
    if (!texture) return nullptr;
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return texture;
}

// Keeps a picture texture showing the machine's picture. Called by the window host at each
// retrace start it presents.
class Presenter {
  public:
    Presenter() : shown_(kPixels) {}

    // The texture is new (or was lost): the next update converts everything.
    void Forget() { valid_ = false; }

    // Brings `texture`, made by CreatePictureTexture with `scale`, up to date; false when neither
    // the indices nor the colours changed since the last update, so the texture shows them.
    bool Update(SDL_Texture* texture, int scale, const uint8_t* visible, const uint8_t* dac,
                uint64_t dacChanges) {
        bool coloursChanged = !valid_;
        if (!valid_ || dacChanges != dacChanges_) {
            uint32_t table[256];
            encodings::PaletteToArgb(dac, table);  // kTextureFormat ignores the top byte
            coloursChanged = coloursChanged || std::memcmp(table, table_, sizeof table) != 0;
            std::memcpy(table_, table, sizeof table);
            dacChanges_ = dacChanges;
        }
        if (!coloursChanged && std::memcmp(shown_.data(), visible, kPixels) == 0) return false;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return false;
        ConvertPicture(visible, table_, pixels, pitch, scale);
        SDL_UnlockTexture(texture);
        std::memcpy(shown_.data(), visible, kPixels);
        valid_ = true;
        return true;
    }

  private:
    uint32_t table_[256] = {};
    uint64_t dacChanges_ = 0;
    std::vector<uint8_t> shown_;  // the indices the texture shows
    bool valid_ = false;
};

}  // namespace window
