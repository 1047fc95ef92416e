// Presenting one frame in the window host: the host's own drawing of the picture into a surface
// of the window's size (whole multiples and the fullscreen picture of a 2560x1600 screen), when
// all of it changed, when only the title's animation window did, and when nothing did; and the
// same sent to a real window on a real X server, as the host does it at a retrace: an Xvfb that
// the benchmark starts itself, or none, and then that benchmark is skipped with the reason.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "format/data_format.h"
#include "hosts/window/present.h"

namespace {

// The window host's present: the core takes the picture, the presenter draws what changed.
std::optional<SDL_Rect> Present(window::Presenter& presenter, core::ShownPicture& shown,
                                SDL_Surface* surface, const pc::VisiblePicture& picture) {
    return presenter.Update(surface, shown, shown.Take(picture));
}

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
    core::ShownPicture shown;
    uint64_t k = 0;
    for (auto _ : state) {
        ++k;
        Present(presenter, shown, surface, scene.Picture(0, k));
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
    core::ShownPicture shown;
    uint64_t k = 0;
    for (auto _ : state) {
        ++k;
        Present(presenter, shown, surface, scene.Picture(k, 0));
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
    core::ShownPicture shown;
    Present(presenter, shown, surface, scene.Picture(0, 0));
    for (auto _ : state) {
        if (Present(presenter, shown, surface, scene.Picture(0, 0)))
            state.SkipWithError("the frame was taken as changed");
    }
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_UnchangedFrame)->Args({1280, 960})->Unit(benchmark::kMicrosecond);

// The still info viewer's retrace: the rows of its text window (pages the program rewrote, as
// the write watch marks them) compared and found alike. With caches cold (`range(0)` 1), as
// after the host's sleep until the retrace on a busy machine: 8 MB written before each pass.
void BM_UnchangedTextWindow(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const Scene& scene = TheScene();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1280, 960, 32, SDL_PIXELFORMAT_RGB888);
    window::Presenter presenter;
    core::ShownPicture shown;
    Present(presenter, shown, surface, scene.Picture(0, 0));
    bool rows[pc::kVisibleHeight] = {};
    std::fill(rows + qv7::kTextWindowTop, rows + qv7::kTextWindowTop + qv7::kTextWindowRows, true);
    pc::VisiblePicture picture = scene.Picture(0, 0);
    picture.rows = rows;
    Bytes evict(cold ? 8 << 20 : 0);
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            std::memset(evict.data(), int(state.iterations()), evict.size());
            benchmark::ClobberMemory();
            state.ResumeTiming();
        }
        if (Present(presenter, shown, surface, picture))
            state.SkipWithError("the frame was taken as changed");
    }
    state.SetLabel(cold ? "caches cold" : "caches warm");
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_UnchangedTextWindow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// An X server of the benchmark's own (Xvfb, on the display number it picks) and on it a window
// of 2x the picture with its own surface, as the window host opens them; or why there is none.
struct Display {
    pid_t server = -1;
    SDL_Window* window = nullptr;
    std::string label, failure;

    Display() {
        int ready[2];
        if (pipe(ready) != 0) {
            failure = "no pipe for Xvfb";
            return;
        }
        server = fork();
        if (server == 0) {
            const std::string fd = std::to_string(ready[1]);
            close(ready[0]);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c;
        while (server > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (number.empty()) {
            failure = "Xvfb did not start (is it installed?)";
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            failure = std::string("SDL's x11 driver did not start: ") + SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("present_bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  2 * pc::kVisibleWidth, 2 * pc::kVisibleHeight, 0);
        if (!window) failure = std::string("no window: ") + SDL_GetError();
        label = std::string(SDL_GetCurrentVideoDriver()) + " on Xvfb :" + number;
    }
    ~Display() {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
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
        state.SkipWithError(display.failure.empty() ? "no window surface"
                                                    : display.failure.c_str());
        return;
    }
    const Scene& scene = TheScene();
    window::Presenter presenter;
    core::ShownPicture shown;
    uint64_t k = 0;
    for (auto _ : state) {
        ++k;
        const std::optional<SDL_Rect> changed =
            Present(presenter, shown, surface, scene.Picture(k, 0));
        if (changed) SDL_UpdateWindowSurfaceRects(display.window, &*changed, 1);
    }
    state.SetLabel(display.label);
}
BENCHMARK(BM_PresentAnimationWindowToTheWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
