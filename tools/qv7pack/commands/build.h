// qv7pack build: the data archive from a font, a title, a background and the animation frames.
#pragma once

#include <string>

#include "tools/pictures/contrast.h"

namespace qv7pack {

struct BuildOptions {
    std::string out;
    std::string font;
    std::string title;
    std::string background;
    std::string frames;        // a folder of 10 or 11 pictures
    std::string paletteBlock;  // optional: 768 bytes for the palette block
    TextColour textColour;     // for a background that is not indexed
    bool textColourGiven = false;
    std::string fontEncoding;  // optional: the code page a font without a Unicode table is in
    // Optional: the info text made with the font (its own letters laid into free codes), from
    // `text` in the encoding `from` (or told from its bytes) into `textOut`, which is
    // "qv7_inf.dat" beside the archive unless given.
    std::string text;
    std::string from;
    std::string textOut;
    // Optional, with the text: the farewell made with the font from `farewell` (its letters
    // laid into codes both texts leave free, recorded with the info text's) into
    // "qv7_end.dat" beside the archive.
    std::string farewell;
    bool fit = false;       // a title too busy to fit is simplified until it does
    std::string lettering;  // optional: a picture with alpha drawn over the title, kept exact
    std::string fitReport;  // optional: a PNG of the title as given and as stored
    bool crop = false;      // pictures of other sizes are cropped to their middle, not scaled
    bool verbose = false;   // warnings name every item they count
};

// Builds and writes the archive, and the info text if asked, telling on standard output what
// went in. Failures are thrown
// as Failure; the output file is then untouched.
void Build(const BuildOptions& options);

}  // namespace qv7pack
