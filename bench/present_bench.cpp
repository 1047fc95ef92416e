// Presenting one frame in the window host: the DAC table, the index-to-pixel conversion, and the
// whole update of a streaming SDL texture (table, conversion, upload) as the host does it at a
// retrace when the picture changed, and when it did not. The texture lives under the X server of
// DISPLAY when there is one (Xvfb in CI), otherwise under SDL's dummy video driver; the label
// names the driver and the renderer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hosts/window/present.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two pictures of distinct random indices and two DACs of random 6-bit components.
struct Scene {
    Bytes pictures[2];
    Bytes dacs[2];
    Scene() {
        std::mt19937 rng(59);
        for (int k = 0; k < 2; ++k) {
            pictures[k].resize(window::kPixels);
            for (uint8_t& b : pictures[k]) b = uint8_t(rng());
            dacs[k].resize(768);
            for (uint8_t& b : dacs[k]) b = uint8_t(rng() & 0x3F);
        }
    }
};

const Scene& TheScene() {
    static const Scene scene;
    return scene;
}

// One window, renderer and streaming texture for all the benchmarks that need them.
struct Display {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::string label;
    Display() {
        if (!SDL_getenv("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("present_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  window::kWidth, window::kHeight, 0);
        if (window) renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer) texture = window::CreatePictureTexture(renderer);
        SDL_RendererInfo info = {};
        if (renderer) SDL_GetRendererInfo(renderer, &info);
        label = std::string(SDL_GetCurrentVideoDriver()) + "/" + (info.name ? info.name : "?");
    }
};

Display& TheDisplay() {
    static Display display;
    return display;
}

void BM_PaletteToArgb(benchmark::State& state) {
    const Scene& scene = TheScene();
    uint32_t table[256];
    for (auto _ : state) {
        encodings::PaletteToArgb(scene.dacs[0].data(), table);
        benchmark::DoNotOptimize(table);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaletteToArgb);

// At scale 1 (what GL renderers get) and 2 (what SDL's software renderer gets in a window at
// twice the size).
void BM_ConvertPicture(benchmark::State& state) {
    const Scene& scene = TheScene();
    const int scale = int(state.range(0));
    uint32_t table[256];
    encodings::PaletteToArgb(scene.dacs[0].data(), table);
    std::vector<uint32_t> pixels(size_t(window::kPixels) * scale * scale);
    for (auto _ : state) {
        window::ConvertPicture(scene.pictures[0].data(), table, pixels.data(),
                               window::kWidth * scale * 4, scale);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * window::kPixels);
}
BENCHMARK(BM_ConvertPicture)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// A retrace whose picture and colours both changed: table, conversion and texture upload.
void BM_PresentChangedFrame(benchmark::State& state) {
    Display& display = TheDisplay();
    if (!display.texture) {
        state.SkipWithError("no SDL texture");
        return;
    }
    const Scene& scene = TheScene();
    window::Presenter presenter;
    uint64_t changes = 0;
    for (auto _ : state) {
        const int k = int(changes & 1);
        ++changes;
        if (!presenter.Update(display.texture, 1, scene.pictures[k].data(), scene.dacs[k].data(),
                              changes))
            state.SkipWithError("the frame was not taken as changed");
    }
    state.SetLabel(display.label);
}
BENCHMARK(BM_PresentChangedFrame)->Unit(benchmark::kMicrosecond);

// A retrace that shows what the texture already holds: the comparison alone.
void BM_PresentUnchangedFrame(benchmark::State& state) {
    Display& display = TheDisplay();
    if (!display.texture) {
        state.SkipWithError("no SDL texture");
        return;
    }
    const Scene& scene = TheScene();
    window::Presenter presenter;
    presenter.Update(display.texture, 1, scene.pictures[0].data(), scene.dacs[0].data(), 1);
    for (auto _ : state) {
        if (presenter.Update(display.texture, 1, scene.pictures[0].data(), scene.dacs[0].data(), 1))
            state.SkipWithError("the frame was taken as changed");
    }
    state.SetLabel(display.label);
}
BENCHMARK(BM_PresentUnchangedFrame)->Unit(benchmark::kMicrosecond);

// The changed frame and then what the host does after it: clear, copy to the window, present.
void BM_PresentChangedFrameToTheWindow(benchmark::State& state) {
    Display& display = TheDisplay();
    if (!display.texture) {
        state.SkipWithError("no SDL texture");
        return;
    }
    const Scene& scene = TheScene();
    window::Presenter presenter;
    uint64_t changes = 0;
    for (auto _ : state) {
        const int k = int(changes & 1);
        ++changes;
        presenter.Update(display.texture, 1, scene.pictures[k].data(), scene.dacs[k].data(),
                         changes);
        SDL_RenderClear(display.renderer);
        SDL_RenderCopy(display.renderer, display.texture, nullptr, nullptr);
        SDL_RenderPresent(display.renderer);
    }
    state.SetLabel(display.label);
}
BENCHMARK(BM_PresentChangedFrameToTheWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
