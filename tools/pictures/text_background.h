// A true-colour background made for the info text, which shows a text pixel over entry v in
// entry 255 - v. The rows the text never covers (0 to 99 and 470 to 479) get entries of their
// own, quantised from those rows alone, so nothing done for the text touches them. The text
// band (rows 100 to 469) gets entries 0 to 31, and their partners 255 to 224 all hold one text
// colour; the band's colours are pushed away from it (a scrim: darkened under light text,
// lightened under dark text) until each contrasts 4.5:1 with it, so every letter reads whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/pictures/contrast.h"
#include "tools/pictures/picture.h"
#include "tools/pictures/quantise.h"

namespace qv7pack {

// Entries 0 to 31 for the band and 32 to 223 for the rows outside it, the ones used most first,
// so that most pixels' entries are below C0h and a lone pixel takes one byte of data. The band,
// pushed away from the text, needs fewer colours than the rows that keep the picture's.
constexpr int kBandEntries = 32;
constexpr int kEdgeEntries = 256 - 2 * kBandEntries;

class TextBackground {
  public:
    // `picture` is true colour and 640x480. Auto chooses white or black text, whichever the
    // band's colours must change less for.
    TextBackground(const Picture& picture, const TextColour& colour);
    ~TextBackground();
    TextBackground(const TextBackground&) = delete;
    TextBackground& operator=(const TextBackground&) = delete;

    // The picture's 640x480 indices and its 768-byte palette (8-bit components), the band
    // dithered by `dithering` (0 to 1), the other rows never.
    Indexed Map(float dithering);
    // `undithered` (what Map(0) made) with the band's rows cut into runs (as --fit cuts a
    // title's) so that the whole picture's run-length data takes at most `room` bytes; empty
    // pixels when even that cannot be had.
    Indexed MapIntoRuns(Indexed undithered, uint32_t room) const;

    // The text colour as shown, and whether the band was darkened for it (else lightened).
    const uint8_t* text() const { return text_; }
    bool darkened() const { return darken_; }
    // How far the scrim moved the band's colours: levels a channel on average.
    double scrimLevels() const { return scrimLevels_; }

  private:
    Picture band_;
    uint8_t text_[3] = {0, 0, 0};
    bool darken_ = true;
    double scrimLevels_ = 0;
    std::unique_ptr<Quantiser> bandQuantiser_;
    std::vector<uint8_t> edgePixels_, edgePal8_;
};

// How far the rows the text never covers show from `source` (640x480, any kind): the mean
// difference of the shown colours, levels a channel.
double EdgeError(const Picture& source, const Indexed& stored);

}  // namespace qv7pack
