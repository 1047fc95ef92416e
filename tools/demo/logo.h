// Big slanted block lettering for logos, built from filled polygons.
#pragma once

#include "canvas.h"

// Sets the pixels of `text` (capitals and spaces of the logo alphabet) in the mask. The letters
// are `height` pixels tall, start at (x, y) and lean right by `slant` pixels per pixel of height.
// Returns the width the text takes, or -1 if it holds a letter the alphabet lacks.
int MaskLogo(Mask& m, float x, float y, const char* text, float height, float slant);

// The width `text` takes at `height`, or -1 if a letter is missing.
float LogoWidth(const char* text, float height);
