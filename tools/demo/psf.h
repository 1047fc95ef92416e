// Reading the console font (PSF1, optionally gzip-compressed) for lettering.
#pragma once

#include <string>

#include "canvas.h"

// Loads the first 256 glyphs of an 8x16 PSF1 font. Returns false if the file is not one.
bool LoadConsoleFont(const std::string& path, ConsoleFont& font);
