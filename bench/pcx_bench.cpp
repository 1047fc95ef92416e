// DecodePcx memory to memory on two generated 640x480 pictures, one full of detail and one of
// large flat areas, against a plain 307,200-byte copy (the floor) and SDL2_image's PCX loader
// on the same bytes.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "src/image/pcx.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kPixels = kWidth * kHeight;

// Diagonal gradients under a 4x4 ordered dither, with noise on every seventh pixel or so: few
// repeats, and the bright quarter of the values (C0h and above) costs two bytes a pixel.
Bytes DetailedPicture() {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::mt19937 rng(1997);
    Bytes p(kPixels);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int level = (x + y) % 1024 + kBayer[y & 3][x & 3] / 3;
            const int noise = rng() % 7 == 0 ? static_cast<int>(rng() % 9) - 4 : 0;
            p[y * kWidth + x] = static_cast<uint8_t>((level >> 2) + noise);
        }
    }
    return p;
}

// Flat areas: horizontal bands above, a checkerboard of 20-pixel cells below, two bars and
// eight discs over them; runs of about 20 to 63 pixels.
Bytes FlatPicture() {
    Bytes p(kPixels);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int c = 16 + y / 40;
            if (y >= 240) c = 32 + ((x / 20 + y / 20) & 1) * 8 + y / 60;
            if (x >= 40 && x < 600 && y >= 60 && y < 120) c = 200;
            if (x >= 100 + y / 4 && x < 260 + y / 4 && y >= 200 && y < 440) c = 3;
            for (int d = 0; d < 8; ++d) {
                const int cx = 40 + d * 97 % 560, cy = 40 + d * 53 % 400, r = 20 + d * 7 % 30;
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r) c = 240 + d;
            }
            p[y * kWidth + x] = static_cast<uint8_t>(c);
        }
    }
    return p;
}

void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// A PCX file that any reader takes: version 5, RLE, 8 bits, one plane, 640 bytes per line,
// runs kept within each scan line, 0Ch marker and a 256-colour palette at the end.
Bytes EncodePcx(const Bytes& picture) {
    Bytes file(128, 0);
    file[0] = 0x0A;  // manufacturer
    file[1] = 5;     // version
    file[2] = 1;     // run-length encoding
    file[3] = 8;     // bits per pixel
    Put16(file, 8, kWidth - 1);
    Put16(file, 10, kHeight - 1);
    Put16(file, 12, 72);
    Put16(file, 14, 72);
    file[65] = 1;  // planes
    Put16(file, 66, kWidth);
    Put16(file, 68, 1);  // colour palette
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* row = &picture[y * kWidth];
        for (int x = 0; x < kWidth;) {
            int n = 1;
            while (x + n < kWidth && n < 63 && row[x + n] == row[x]) ++n;
            if (n > 1 || row[x] >= 0xC0) file.push_back(static_cast<uint8_t>(0xC0 | n));
            file.push_back(row[x]);
            x += n;
        }
    }
    file.push_back(0x0C);
    for (int i = 0; i < 768; ++i) file.push_back(static_cast<uint8_t>(i * 3 + i / 256));
    return file;
}

const Bytes& DetailedFile() {
    static const Bytes file = EncodePcx(DetailedPicture());
    return file;
}

const Bytes& FlatFile() {
    static const Bytes file = EncodePcx(FlatPicture());
    return file;
}

const Bytes& FileOf(const benchmark::State& state) {
    return state.range(0) == 0 ? DetailedFile() : FlatFile();
}

void Label(benchmark::State& state, const Bytes& file) {
    state.SetLabel((state.range(0) == 0 ? "detailed, " : "flat, ") + std::to_string(file.size()) +
                   " bytes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPixels);
}

// A buffer of `size` bytes at offset 64 of a page of `storage`. Both sides of the copy sit at
// the same page offset: with the destination a few bytes ahead of the source modulo 4 KB,
// glibc's memcpy (rep movsb) runs more than ten times slower on some AMD CPUs, and the floor
// would then depend on where the heap happened to put the two vectors.
uint8_t* PageBuffer(Bytes& storage, size_t size) {
    storage.assign(size + 4096 + 64, 0);
    const auto at = reinterpret_cast<uintptr_t>(storage.data());
    return storage.data() + ((4096 - at % 4096) % 4096 + 64);
}

void BM_DecodePcx(benchmark::State& state) {
    const Bytes& file = FileOf(state);
    Bytes storage;
    uint8_t* picture = PageBuffer(storage, kPixels + 100);
    uint8_t pal[768];
    for (auto _ : state) {
        qv7::DecodePcx(file.data(), static_cast<int32_t>(file.size()), picture, pal);
        benchmark::DoNotOptimize(picture);
        benchmark::ClobberMemory();
    }
    Label(state, file);
}
BENCHMARK(BM_DecodePcx)->Arg(0)->Arg(1);

void BM_Memcpy(benchmark::State& state) {
    const Bytes& file = FileOf(state);
    Bytes sourceStorage, pictureStorage;
    uint8_t* source = PageBuffer(sourceStorage, kPixels);
    uint8_t* picture = PageBuffer(pictureStorage, kPixels + 100);
    std::memset(source, 0x5A, kPixels);
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        std::memcpy(picture, source, kPixels);
        benchmark::DoNotOptimize(picture);
        benchmark::ClobberMemory();
    }
    Label(state, file);
}
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);

void BM_SdlImage(benchmark::State& state) {
    const Bytes& file = FileOf(state);
    // Both decoders must see the same picture, or the comparison means nothing.
    {
        Bytes picture(kPixels);
        uint8_t pal[768];
        qv7::DecodePcx(file.data(), static_cast<int32_t>(file.size()), picture.data(), pal);
        SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        SDL_Surface* s = IMG_LoadPCX_RW(rw);
        bool same = s != nullptr && s->w == kWidth && s->h == kHeight;
        for (int y = 0; same && y < kHeight; ++y) {
            same = std::memcmp(static_cast<const uint8_t*>(s->pixels) + y * s->pitch,
                               &picture[y * kWidth], kWidth) == 0;
        }
        SDL_FreeSurface(s);
        SDL_RWclose(rw);
        if (!same) {
            state.SkipWithError("SDL2_image decodes another picture");
            return;
        }
    }
    for (auto _ : state) {
        SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
        SDL_Surface* s = IMG_LoadPCX_RW(rw);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
        SDL_RWclose(rw);
    }
    Label(state, file);
}
BENCHMARK(BM_SdlImage)->Arg(0)->Arg(1);

}  // namespace
