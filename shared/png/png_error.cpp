// Keeping libpng's error messages.
#include "shared/png/png_error.h"

#include <cstdio>

namespace png {

void KeepError(png_structp png, png_const_charp message) {
    ErrorText* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    // A message over 255 characters is cut; it is copied first because nothing after the jump runs
    // here.
    std::snprintf(error->text, sizeof error->text, "%s", message);
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

}  // namespace png
