// Big slanted block lettering for logos, built from filled polygons.
#pragma once

#include "tools/demo/canvas.h"
#include "tools/demo/palette.h"

namespace demo {

// Sets the pixels of `text` (capitals and spaces of the logo alphabet) in the mask. The letters
// are `height` pixels tall, start at (x, y) and lean right by `slant` pixels per pixel of height.
// Returns the width the text takes, or -1 if it holds a letter the alphabet lacks.
int MaskLogo(Mask& m, float x, float y, const char* text, float height, float slant);

// The width `text` takes at `height`, or -1 if a letter is missing.
float LogoWidth(const char* text, float height);

// The palette entries of a chrome logo: `steps` shades from `top` for the part above its middle
// line (the sky) and as many from `bottom` for the part below it (the ground).
struct Chrome {
    int top;
    int bottom;
    int steps;
};

// Fills the chrome's entries: blue sky to white above the line, dark earth to gold below it.
void RampChrome(Palette6& p, const Chrome& chrome);

// Paints the logo mask `m`, drawn at `top` with `height`, in the chrome's shades row by row.
void PaintChrome(Canvas& c, const Mask& m, int top, float height, const Chrome& chrome);

}  // namespace demo
