// The scrim works on luminance in linear light: a colour is scaled towards black (or towards
// white) so that its luminance follows a curve that leaves colours already far enough from the
// text alone and bends the rest smoothly below (or above) the limit, keeping their order and,
// as far as it can, their hue.
#include "tools/pictures/text_background.h"

#include <algorithm>
#include <cmath>

#include "format/data_format.h"
#include "tools/pictures/pcx_encode.h"
#include "tools/pictures/simplify.h"

namespace qv7pack {

namespace {

constexpr int kWidth = qv7::kScreenWidth;
constexpr int kBandTop = qv7::kTextWindowTop;
constexpr int kBandRows = qv7::kTextWindowRows;
constexpr int kBandBottom = kBandTop + kBandRows;  // first row below the band
// The scrim aims a little past the ratio, so that quantising seldom needs to push a colour.
constexpr double kScrimRatio = kTextContrastAim * 1.08;

// The band's palette is pushed away from the text afterwards, so it is quantised quickly; the
// other rows', which must keep the picture's colours, with libimagequant's care.
constexpr int kQuantiseSpeed = 8;

const uint8_t kWhite[3] = {255, 255, 255};
const uint8_t kBlack[3] = {0, 0, 0};

double ToLinear(double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

uint8_t ToComponent(double linear) {
    const double c =
        linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
    return uint8_t(std::clamp(std::lround(c * 255), 0L, 255L));
}

// The curve: the identity up to half the limit, then bending towards the limit.
double Bend(double value, double limit) {
    const double knee = limit / 2;
    if (value <= knee) return value;
    return knee + (limit - knee) * (1 - std::exp(-(value - knee) / (limit - knee)));
}

// The pixel's colour under the scrim. Darkening keeps luminance at most `limit`; lightening
// keeps the distance to white (1 - luminance) at most `limit`.
void Scrim(const uint8_t* in, bool darken, double limit, const double* linear, uint8_t* out) {
    double lin[3] = {linear[in[0]], linear[in[1]], linear[in[2]]};
    if (!darken) {
        for (double& c : lin) c = 1 - c;
    }
    const double l = 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
    const double factor = l > 0 ? Bend(l, limit) / l : 1;
    for (int c = 0; c < 3; ++c) {
        const double v = lin[c] * factor;
        out[c] = ToComponent(darken ? v : 1 - v);
    }
}

// The limit of the scrim for text of luminance `text` in that direction; not above 0 when
// the ratio cannot be had so.
double ScrimLimit(double text, bool darken) {
    return darken ? (text + 0.05) / kScrimRatio - 0.05 : 1 - (kScrimRatio * (text + 0.05) - 0.05);
}

Picture Rows(const Picture& p, std::initializer_list<std::pair<int, int>> ranges) {
    Picture out;
    out.path = p.path;
    out.width = p.width;
    for (const auto& [from, to] : ranges) {
        out.rgba.insert(out.rgba.end(), p.rgba.begin() + long(size_t(from) * kWidth * 4),
                        p.rgba.begin() + long(size_t(to) * kWidth * 4));
        out.height += to - from;
    }
    return out;
}

// The palette's entries rounded to what the DAC shows.
void RoundToShown(std::vector<uint8_t>& pal8) {
    for (uint8_t& c : pal8) c = NearestShown(c);
}

// The rows outside the band are measured by how far each component is from the picture: the
// palette is brought to the medians of what each entry covers (as the DAC shows them), and each
// pixel to its nearest entry by that measure, a few times over.
void RefineToMedians(const Picture& rows, Indexed& mapped) {
    const size_t entries = mapped.pal8.size() / 3;
    const size_t count = mapped.pixels.size();
    RoundToShown(mapped.pal8);
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<uint32_t> histogram(entries * 3 * 256, 0);
        std::vector<uint32_t> covered(entries, 0);
        for (size_t i = 0; i < count; ++i) {
            const size_t e = mapped.pixels[i];
            const uint8_t* p = &rows.rgba[4 * i];
            for (int c = 0; c < 3; ++c) ++histogram[(e * 3 + size_t(c)) * 256 + p[c]];
            ++covered[e];
        }
        for (size_t e = 0; e < entries; ++e) {
            if (covered[e] == 0) continue;
            for (int c = 0; c < 3; ++c) {
                const uint32_t* h = &histogram[(e * 3 + size_t(c)) * 256];
                uint32_t seen = 0;
                int median = 0;
                while (median < 255 && (seen += h[median]) * 2 < covered[e]) ++median;
                mapped.pal8[3 * e + size_t(c)] = NearestShown(uint8_t(median));
            }
        }
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* p = &rows.rgba[4 * i];
            int best = 0, bestDistance = 1 << 30;
            for (size_t e = 0; e < entries; ++e) {
                const uint8_t* q = &mapped.pal8[3 * e];
                const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
                if (d < bestDistance) best = int(e), bestDistance = d;
            }
            mapped.pixels[i] = uint8_t(best);
        }
    }
    std::vector<uint32_t> uses(entries, 0);
    for (uint8_t v : mapped.pixels) ++uses[v];
    std::vector<uint8_t> order(entries);
    for (size_t e = 0; e < entries; ++e) order[e] = uint8_t(e);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint8_t a, uint8_t b) { return uses[a] > uses[b]; });
    std::vector<uint8_t> to(entries), pal8(mapped.pal8.size());
    for (size_t i = 0; i < entries; ++i) {
        to[order[i]] = uint8_t(i);
        std::copy_n(&mapped.pal8[3 * size_t(order[i])], 3, &pal8[3 * i]);
    }
    mapped.pal8 = pal8;
    for (uint8_t& v : mapped.pixels) v = to[v];
}

}  // namespace

TextBackground::TextBackground(const Picture& picture, const TextColour& colour) {
    double linear[256];
    for (int i = 0; i < 256; ++i) linear[i] = ToLinear(i);
    band_ = Rows(picture, {{kBandTop, kBandBottom}});
    const Picture edges = Rows(picture, {{0, kBandTop}, {kBandBottom, qv7::kScreenHeight}});

    // Which text colours and directions to weigh: auto tries white text over a darkened band
    // and black text over a lightened one; a given colour either direction that can reach the
    // ratio.
    struct Choice {
        uint8_t text[3];
        bool darken;
        double limit;
        double cost = 0;
    };
    std::vector<Choice> choices;
    auto consider = [&](const uint8_t* rgb, bool darken) {
        Choice c{{Shown(rgb[0]), Shown(rgb[1]), Shown(rgb[2])}, darken, 0};
        c.limit = ScrimLimit(Luminance(c.text), darken);
        if (c.limit > 0) choices.push_back(c);
    };
    if (colour.mode == TextColour::kAuto) {
        consider(kWhite, true);
        consider(kBlack, false);
    } else {
        consider(colour.rgb, true);
        consider(colour.rgb, false);
    }
    // What each costs: how far the band's colours move, on a sample of its pixels.
    const size_t count = size_t(band_.width) * band_.height;
    for (Choice& c : choices) {
        for (size_t i = 0; i < count; i += 7) {
            uint8_t out[3];
            const uint8_t* in = &band_.rgba[4 * i];
            Scrim(in, c.darken, c.limit, linear, out);
            c.cost +=
                std::abs(out[0] - in[0]) + std::abs(out[1] - in[1]) + std::abs(out[2] - in[2]);
        }
    }
    const Choice& best =
        *std::min_element(choices.begin(), choices.end(),
                          [](const Choice& a, const Choice& b) { return a.cost < b.cost; });
    std::copy_n(best.text, 3, text_);
    darken_ = best.darken;
    double moved = 0;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* p = &band_.rgba[4 * i];
        uint8_t out[3];
        Scrim(p, darken_, best.limit, linear, out);
        for (int c = 0; c < 3; ++c) moved += std::abs(out[c] - p[c]), p[c] = out[c];
    }
    scrimLevels_ = moved / (3.0 * double(count));

    bandQuantiser_ = std::make_unique<Quantiser>(band_, std::vector<const Picture*>{}, kBandEntries,
                                                 kQuantiseSpeed);
    Quantiser edgeQuantiser(edges, {}, kEdgeEntries);
    Indexed mapped = edgeQuantiser.Map(0);
    RefineToMedians(edges, mapped);
    edgePixels_ = std::move(mapped.pixels);
    edgePal8_ = std::move(mapped.pal8);
}

TextBackground::~TextBackground() = default;

Indexed TextBackground::Map(float dithering) {
    Indexed band = bandQuantiser_->Map(dithering);
    std::vector<uint8_t>& bandPal8 = band.pal8;
    const std::vector<uint8_t>& bandPixels = band.pixels;
    RoundToShown(bandPal8);
    Indexed made;
    std::vector<uint8_t>& pixels = made.pixels;
    std::vector<uint8_t>& pal8 = made.pal8;
    pal8.assign(768, 0);
    // Band colours the quantiser left short of the ratio move on, away from the text.
    for (size_t e = 0; e < bandPal8.size() / 3; ++e) {
        uint8_t* entry = &bandPal8[3 * e];
        if (ContrastRatio(entry, text_) < kTextContrastAim) {
            const Rgb8 moved = MoveUntil(entry, darken_ ? kBlack : kWhite, text_, kTextContrastAim);
            std::copy_n(moved.data(), 3, entry);
        }
        std::copy_n(entry, 3, &pal8[3 * e]);
    }
    std::copy(edgePal8_.begin(), edgePal8_.end(), pal8.begin() + 3 * kBandEntries);
    for (int e = 256 - kBandEntries; e < 256; ++e) std::copy_n(text_, 3, &pal8[3 * size_t(e)]);

    pixels.resize(size_t(kWidth) * qv7::kScreenHeight);
    const size_t bandStart = size_t(kBandTop) * kWidth, bandEnd = size_t(kBandBottom) * kWidth;
    for (size_t i = 0; i < bandStart; ++i) pixels[i] = uint8_t(kBandEntries + edgePixels_[i]);
    std::copy(bandPixels.begin(), bandPixels.end(), pixels.begin() + long(bandStart));
    for (size_t i = bandEnd; i < pixels.size(); ++i) {
        pixels[i] = uint8_t(kBandEntries + edgePixels_[i - (bandEnd - bandStart)]);
    }
    return made;
}

Indexed TextBackground::MapIntoRuns(Indexed made, uint32_t room) const {
    const size_t bandStart = size_t(kBandTop) * kWidth;
    const uint32_t edgeBytes = PcxShortestData(made.pixels.data(), kWidth, kBandTop) +
                               PcxShortestData(made.pixels.data() + size_t(kBandBottom) * kWidth,
                                               kWidth, qv7::kScreenHeight - kBandBottom);
    const std::vector<uint8_t> bandPal8(made.pal8.begin(), made.pal8.begin() + 3 * kBandEntries);
    const std::vector<uint8_t> band =
        edgeBytes < room ? CutIntoRuns(band_, bandPal8, kBandEntries, room - edgeBytes)
                         : std::vector<uint8_t>{};
    if (band.empty()) {
        made.pixels.clear();
        return made;
    }
    std::copy(band.begin(), band.end(), made.pixels.begin() + long(bandStart));
    return made;
}

double EdgeError(const Picture& source, const Indexed& stored) {
    const std::vector<uint8_t>& pixels = stored.pixels;
    const std::vector<uint8_t>& pal8 = stored.pal8;
    uint64_t sum = 0, n = 0;
    for (int y = 0; y < qv7::kScreenHeight; ++y) {
        if (y >= kBandTop && y < kBandBottom) continue;
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + size_t(x);
            const std::array<uint8_t, 3> want = PixelColour(source, i);
            const uint8_t* got = &pal8[3 * size_t(pixels[i])];
            for (int c = 0; c < 3; ++c) sum += uint64_t(std::abs(Shown(got[c]) - want[c]));
            n += 3;
        }
    }
    return double(sum) / double(n);
}

}  // namespace qv7pack
