// Lines written with integers only: the machine's to its log and to stderr, the hosts' on
// stderr: none shows a fraction, and printf's floating-point formatting
// would be nearly a tenth of the page's program.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace lines {

constexpr char kHexDigits[] = "0123456789ABCDEF";  // the digits of X, as lines show bytes

// Writes `format` with its arguments, then a line end, to `out` in one write (a line longer
// than 512 bytes in one a 512-byte piece). The conversions are printf's d, u, X, s and %, with
// the 0 flag, a width and the length ll; any other is written as it stands.
void PrintLine(FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintLineV(FILE* out, const char* format, va_list args);

}  // namespace lines
