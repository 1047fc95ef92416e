// Big slanted block lettering for logos, built from filled polygons.
#pragma once

#include "canvas.h"

// Sets the pixels of `text` (capitals and spaces of the logo alphabet) in the mask. The letters
// are `height` pixels tall, start at (x, y) and lean right by `slant` pixels per pixel of height.
// Returns the width the text takes, or -1 if it holds a letter the alphabet lacks.
int MaskLogo(Mask& m, float x, float y, const char* text, float height, float slant);

// The width `text` takes at `height`, or -1 if a letter is missing.
float LogoWidth(const char* text, float height);

// The chrome shading of row y of a logo drawn at `top` with `height`: whether the row lies
// below the middle line (the ground) or above it (the sky), and which of `steps` shades it takes.
struct ChromeShade {
    bool lower;
    int step;  // 0 at the top of its half to steps - 1 at the bottom
};
ChromeShade ChromeAt(int y, int top, float height, int steps);
