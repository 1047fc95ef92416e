// The lettering's pixels by their alpha: opaque ones exact, others blended over the title.
#include "tools/pictures/lettering.h"

#include <algorithm>
#include <set>

#include "tools/messages/failure.h"
#include "tools/messages/wording.h"
#include "tools/pictures/contrast.h"

namespace qv7pack {

namespace {

// Lays lettering over a title and keeps its opaque colours exact once the title is indexed.
// DrawLettering runs first: it changes the title and marks the opaque pixels. KeepLettering then
// needs that same changed title, the marks and the indexed picture, and corrects the marked pixels
// whose palette entry has another colour. Colours are packed into integers so that a set can sort
// them and drop duplicates.
uint32_t Key(const uint8_t* rgb) {
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

}  // namespace

Lettering DrawLettering(Picture& title, const Picture& given) {
    if (given.width != title.width || given.height != title.height) {
        Fail(given.path + ": " + std::to_string(given.width) + "x" + std::to_string(given.height) +
             " pixels; the lettering must have the title's size, " + std::to_string(title.width) +
             "x" + std::to_string(title.height));
    }
    const Picture lettering = AsTrueColour(given);
    // Both pictures now have four bytes per pixel and one size, so one index serves both.
    title = AsTrueColour(title);
    Lettering out;
    out.exact.assign(size_t(title.width) * title.height, 0);
    std::set<uint32_t> colours;
    for (size_t i = 0; i < out.exact.size(); ++i) {
        const uint8_t* l = &lettering.rgba[4 * i];
        uint8_t* t = &title.rgba[4 * i];
        const int a = l[3];
        if (a == 0xFF) {
            // Rounded before Key sees it, so lettering colours that the DAC shows alike count
            // once.
            for (int c = 0; c < 3; ++c) t[c] = NearestShown(l[c]);
            out.exact[i] = 1;
            ++out.pixels;
            colours.insert(Key(t));
        } else if (a > 0) {
            // Rounded to nearest: 200 over 100 at alpha 64 gives (12800 + 19100 + 127) / 255 =
            // 125. Such pixels are not marked exact.
            for (int c = 0; c < 3; ++c) t[c] = uint8_t((l[c] * a + t[c] * (255 - a) + 127) / 255);
        }
    }
    out.colours.assign(colours.begin(), colours.end());
    if (out.colours.size() > kMostLetteringColours) {
        std::string past;
        // Names at most eight: with 200 colours, indexes 192 to 199; from 201 on the dots follow.
        for (size_t k = kMostLetteringColours;
             k < out.colours.size() && k < kMostLetteringColours + 8; ++k) {
            const uint32_t c = out.colours[k];
            const uint8_t rgb[3] = {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)};
            past += (past.empty() ? "" : ", ") + Rgb(rgb);
        }
        if (out.colours.size() > kMostLetteringColours + 8) past += ", ...";
        Fail(given.path + ": its opaque pixels have " + std::to_string(out.colours.size()) +
             " colours as the DAC shows them; the title's palette of 256 entries holds at most " +
             std::to_string(kMostLetteringColours) + " of the lettering's beside the picture's, " +
             "so these cannot be kept exactly: " + past + " (draw the lettering in fewer " +
             "colours, its soft edges partly transparent)");
    }
    return out;
}

void KeepLettering(Indexed& stored, const Picture& title, const Lettering& lettering) {
    if (lettering.exact.empty()) return;
    for (size_t i = 0; i < lettering.exact.size(); ++i) {
        if (!lettering.exact[i]) continue;
        const uint8_t* want = &title.rgba[4 * i];
        const uint8_t* have = &stored.pal8[3 * size_t(stored.pixels[i])];
        if (std::equal(want, want + 3, have)) continue;
        // The first entry with the wanted colour wins; without one the pixel keeps its index.
        for (size_t e = 0; e < stored.pal8.size() / 3; ++e) {
            if (std::equal(want, want + 3, &stored.pal8[3 * e])) {
                stored.pixels[i] = uint8_t(e);
                break;
            }
        }
    }
}

}  // namespace qv7pack
