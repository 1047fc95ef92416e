// libpng's errors as messages: libpng calls an error function and expects it not to return, so
// the function keeps the message and jumps back to the setjmp of the call that failed.
#pragma once

#include <png.h>

namespace png {

// Where the message of an error goes; given as the error pointer of png_create_*_struct.
struct ErrorText {
    char text[256] = {};
};

// The error function: keeps the message in the ErrorText and jumps back.
[[noreturn]] void KeepError(png_structp png, png_const_charp message);

// The warning function: libpng's warnings are not shown.
void IgnoreWarning(png_structp png, png_const_charp message);

}  // namespace png
