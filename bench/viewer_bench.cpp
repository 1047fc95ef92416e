// One pass of the info viewer's display loop (compose the text window into the work buffer,
// then copy it to the screen) against a floor of three plain copies of the window's 236,800
// bytes, and against the pass written as a copy followed by a byte-by-byte invert.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "src/info/compose.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPictureBytes = 640 * 480;
constexpr uint32_t kBufferBytes = kPictureBytes + 100;
constexpr uint32_t kWindowStart = qv7::kTextWindowStart;
constexpr uint32_t kWindowBytes = qv7::kTextWindowBytes;

// A buffer of `size` bytes at offset 64 of a page of `storage`; every buffer of a benchmark
// sits at the same page offset, so that memcpy's speed does not depend on where the heap put
// them (4 KB aliasing between source and destination slows some CPUs badly).
uint8_t* PageBuffer(Bytes& storage, size_t size) {
    storage.assign(size + 4096 + 64, 0);
    const auto at = reinterpret_cast<uintptr_t>(storage.data());
    return storage.data() + ((4096 - at % 4096) % 4096 + 64);
}

// A text bitmap like the viewer's: lines 16 rows apart, 78 glyph cells of 8x16 from column 11,
// each row of a cell a random byte of glyph bits, a few lines short or empty. About a fifth of
// the window's bytes are text.
void FillText(uint8_t* bitmap, uint32_t bytes) {
    std::mt19937 rng(27);
    std::memset(bitmap, 0, bytes);
    const uint32_t lines = bytes / (16 * 640);
    for (uint32_t line = 0; line < lines; ++line) {
        const uint32_t length = line % 7 == 6 ? 0 : 30 + rng() % 49;
        for (uint32_t c = 0; c < length; ++c) {
            for (uint32_t r = 1; r < 14; ++r) {
                const uint8_t bits = static_cast<uint8_t>(rng() & rng());
                for (int b = 0; b < 8; ++b) {
                    if (bits >> b & 1) bitmap[(line * 16 + r) * 640 + 11 + 8 * c + 7 - b] = 234;
                }
            }
        }
    }
}

struct Buffers {
    Bytes backStorage, workStorage, screenStorage, textStorage, scratchStorage;
    uint8_t *back, *work, *screen, *text, *scratch;
    uint32_t textBytes;

    Buffers() {
        back = PageBuffer(backStorage, kBufferBytes);
        work = PageBuffer(workStorage, kBufferBytes);
        screen = PageBuffer(screenStorage, kBufferBytes);
        // 40 lines of text: 40 x 10,240 + 160,000 bytes, as the viewer would allocate.
        textBytes = 40 * 10240 + 160000;
        text = PageBuffer(textStorage, textBytes);
        scratch = PageBuffer(scratchStorage, kWindowBytes);
        for (uint32_t i = 0; i < kBufferBytes; ++i) back[i] = static_cast<uint8_t>(i * 7 + i / 640);
        FillText(text, textBytes);
    }
};

void Label(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWindowBytes);
}

// The viewer's pass: ComposeTextWindow, then the window rows copied to the screen.
void BM_ViewerPass(benchmark::State& state) {
    Buffers b;
    for (auto _ : state) {
        qv7::ComposeTextWindow(b.work, b.back, b.text, b.textBytes);
        std::memcpy(b.screen + kWindowStart, b.work + kWindowStart, kWindowBytes);
        benchmark::DoNotOptimize(b.screen);
        benchmark::ClobberMemory();
    }
    Label(state);
}
BENCHMARK(BM_ViewerPass);

// The floor: three copies of 236,800 bytes, one for each stream the pass reads or writes
// besides its own work buffer (background to work, text to scratch, work to screen).
void BM_ThreeCopies(benchmark::State& state) {
    Buffers b;
    for (auto _ : state) {
        std::memcpy(b.work + kWindowStart, b.back + kWindowStart, kWindowBytes);
        std::memcpy(b.scratch, b.text, kWindowBytes);
        std::memcpy(b.screen + kWindowStart, b.work + kWindowStart, kWindowBytes);
        benchmark::DoNotOptimize(b.screen);
        benchmark::DoNotOptimize(b.scratch);
        benchmark::ClobberMemory();
    }
    Label(state);
}
BENCHMARK(BM_ThreeCopies);

// For comparison: the pass in its plainest form, a copy into the work buffer, a test of every
// text byte with 255 - v stored where it is set, and the copy to the screen.
void BM_ByteLoopPass(benchmark::State& state) {
    Buffers b;
    for (auto _ : state) {
        std::memcpy(b.work + kWindowStart, b.back + kWindowStart, kWindowBytes);
        uint8_t* to = b.work + kWindowStart;
        for (uint32_t i = 0; i < kWindowBytes; ++i) {
            if (b.text[i] != 0) to[i] = static_cast<uint8_t>(255 - to[i]);
        }
        std::memcpy(b.screen + kWindowStart, b.work + kWindowStart, kWindowBytes);
        benchmark::DoNotOptimize(b.screen);
        benchmark::ClobberMemory();
    }
    Label(state);
}
BENCHMARK(BM_ByteLoopPass);

}  // namespace
