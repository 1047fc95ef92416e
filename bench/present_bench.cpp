// Presenting one frame in the window host: the host's own drawing of the picture into a surface
// of the window's size (whole multiples and the fullscreen picture of a 2560x1600 screen), when
// all of it changed, when only the title's animation window did, and when nothing did; and the
// same sent to a real window (the X server of DISPLAY when there is one, Xvfb in CI, otherwise
// SDL's dummy driver), as the host does it at a retrace.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "hosts/window/present.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two pictures of random indices, the second differing from the first in the animation window
// only, and two DACs of random 6-bit components.
struct Scene {
    Bytes pixels[2];
    Bytes dacs[2];
    Scene() {
        std::mt19937 rng(59);
        for (int k = 0; k < 2; ++k) {
            pixels[k].resize(pc::kVisibleBytes);
            for (uint8_t& b : pixels[k]) b = uint8_t(rng());
            dacs[k].resize(pc::kDacBytes);
            for (uint8_t& b : dacs[k]) b = uint8_t(rng() & 0x3F);
        }
        Bytes& framed = pixels[1];
        framed = pixels[0];
        for (int y = 0; y < qv7::kFrameHeight; ++y) {
            uint8_t* row =
                framed.data() + (qv7::kAnimationY + y) * pc::kVisibleWidth + qv7::kAnimationX;
            for (int x = 0; x < qv7::kFrameWidth; ++x) row[x] = uint8_t(~row[x]);
        }
    }
    // Picture `p` through DAC `d`, as the machine hands a picture out.
    pc::VisiblePicture Picture(uint64_t p, uint64_t d) const {
        return {pc::kVisibleWidth, pc::kVisibleHeight, pixels[p & 1].data(), dacs[d & 1].data(), d};
    }
};

const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

// The surface of a window w x h, in the X server's pixel layout.
SDL_Surface* SurfaceOf(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h));
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int scale = 1; scale <= 3; ++scale)
        b->Args({scale * pc::kVisibleWidth, scale * pc::kVisibleHeight});
    b->Args({2560, 1600});
    b->Unit(benchmark::kMicrosecond);
}

// Picture and colours changed: the whole picture drawn (at the new colours).
void BM_DrawChangedColours(benchmark::State& state) {
    const Scene& scene = TheScene();
    SDL_Surface* surface = SurfaceOf(state);
    window::Presenter presenter;
    uint64_t k = 0;
    for (auto _ : state) {
        ++k;
        presenter.Update(surface, scene.Picture(0, k));
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_DrawChangedColours)->Apply(Sizes);

// The intro's retrace of a new frame: the animation window alone drawn.
void BM_DrawAnimationWindow(benchmark::State& state) {
    const Scene& scene = TheScene();
    SDL_Surface* surface = SurfaceOf(state);
    window::Presenter presenter;
    uint64_t k = 0;
    for (auto _ : state) {
        ++k;
        presenter.Update(surface, scene.Picture(k, 0));
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_DrawAnimationWindow)->Apply(Sizes);

// A retrace that shows what the surface holds: the comparison alone.
void BM_UnchangedFrame(benchmark::State& state) {
    const Scene& scene = TheScene();
    SDL_Surface* surface = SurfaceOf(state);
    window::Presenter presenter;
    presenter.Update(surface, scene.Picture(0, 0));
    for (auto _ : state) {
        if (presenter.Update(surface, scene.Picture(0, 0)))
            state.SkipWithError("the frame was taken as changed");
    }
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_UnchangedFrame)->Args({1280, 960})->Unit(benchmark::kMicrosecond);

// A window of 2x the picture and its own surface, as the window host opens them.
struct Display {
    SDL_Window* window = nullptr;
    std::string label;
    Display() {
        if (!SDL_getenv("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("present_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  2 * pc::kVisibleWidth, 2 * pc::kVisibleHeight, 0);
        label = SDL_GetCurrentVideoDriver();
    }
};

Display& TheDisplay() {
    static Display display;
    return display;
}

// The intro's retrace of a new frame, drawn and sent to the display.
void BM_PresentAnimationWindowToTheWindow(benchmark::State& state) {
    Display& display = TheDisplay();
    SDL_Surface* surface = display.window ? SDL_GetWindowSurface(display.window) : nullptr;
    if (!surface) {
        state.SkipWithError("no window surface");
        return;
    }
    const Scene& scene = TheScene();
    window::Presenter presenter;
    uint64_t k = 0;
    for (auto _ : state) {
        ++k;
        const std::optional<SDL_Rect> changed = presenter.Update(surface, scene.Picture(k, 0));
        if (changed) SDL_UpdateWindowSurfaceRects(display.window, &*changed, 1);
    }
    state.SetLabel(display.label);
}
BENCHMARK(BM_PresentAnimationWindowToTheWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
