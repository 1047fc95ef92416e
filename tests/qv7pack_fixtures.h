// Helpers of the qv7pack tests: input pictures and fonts written as real files, the qv7pack
// binary run as a subprocess, an independent check of the archive's PCX form, and Pillow.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"

namespace qv7packtest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// An indexed picture: one palette index per pixel and 768 bytes of 8-bit components.
struct Indexed {
    int width = 0;
    int height = 0;
    Bytes pixels;
    Bytes pal8;
};

// 8-bit indexed PNG with the first `entries` entries of the palette.
void WriteIndexedPng(const fs::path& path, const Indexed& picture, int entries = 256);
// True-colour PNG of 3 bytes per pixel.
void WriteRgbPng(const fs::path& path, int width, int height, const Bytes& rgb);
// The PNG `png` declaring `width` x `height` pixels in its header, the header's CRC made right.
Bytes DeclaringSize(Bytes png, uint32_t width, uint32_t height);
// A GIF of a `screenWidth` x `screenHeight` screen and `images` images, each declaring `width` x
// `height` pixels with the data of one.
Bytes DeclaringGif(uint16_t screenWidth, uint16_t screenHeight, uint16_t width, uint16_t height,
                   int images);
// Reads an 8-bit indexed PNG; fails the test (and returns an empty picture) for anything else.
Indexed ReadIndexedPng(const fs::path& path);
// The colours of an indexed picture, 3 bytes per pixel.
Bytes ToRgb(const Indexed& picture);

// The inputs of a build: indexed pictures whose title palette has white at entry 0, frames
// drawn with that palette, a background that text reads over, and a raw font with distinct
// glyphs.
struct Sources {
    Indexed title;
    Indexed background;
    std::vector<Indexed> frames;
    Bytes font;
};
Sources SampleSources(int frameCount = 11);
// title.png, background.png, frames/frameNN.png and font.raw in `dir`.
void WriteSources(const fs::path& dir, const Sources& sources);
// The arguments of `qv7pack build` for files written by WriteSources.
std::vector<std::string> BuildArgs(const std::string& out = "qv7_inv.dat");

// Runs qv7pack with `args` in `cwd`.
testsupport::RunResult Pack(const std::vector<std::string>& args, const fs::path& cwd);

// The blocks of an archive.
Bytes Block(const Bytes& archive, uint32_t offset, uint32_t size);
Bytes TitleBlock(const Bytes& archive);
Bytes BackgroundBlock(const Bytes& archive);
Bytes FrameBlock(const Bytes& archive, int k);

// What is wrong with a picture block against the form every reader takes alike: the header
// fields of a version-5, 640x480, 8-bit, one-plane PCX, runs within scan lines, no C0h, the
// data ending right at the marker 0Ch. Empty when nothing is.
std::string PcxFormFault(const Bytes& block);
// The length of the shortest run-length data of a 640-wide picture: per scan line, runs of up
// to 63, a lone pixel below C0h as itself.
uint32_t ShortestPcxData(const Bytes& pixels);
// The pixels as the program decodes them and the palette as stored (8-bit).
Indexed DecodeBlock(const Bytes& block);

// The code page 437 character of each code, as fonts' Unicode tables give it.
extern const uint16_t kCp437[256];

// Opens `image` with Pillow and compares its pixels and palette with `expected`. Returns an
// empty string when they match, else what Pillow said.
std::string PillowMismatch(const fs::path& image, const Indexed& expected, const fs::path& work);

}  // namespace qv7packtest
