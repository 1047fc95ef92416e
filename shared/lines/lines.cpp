// Integer-only formatting of lines, as printf's would be.
#include "shared/lines/lines.h"

#include <cstddef>
#include <cstring>

namespace lines {

namespace {

// A line gathered in one buffer, written when full and at its end.
class LineBuffer {
  public:
    explicit LineBuffer(FILE* out) : out_(out) {}
    // Writes whatever is still buffered, so a line reaches `out` in full when PrintLineV returns.
    ~LineBuffer() { fwrite(bytes_, 1, size_, out_); }
    void Put(char c) {
        // Emptied before the store, so size_ never passes 512 and a longer line goes out in
        // pieces.
        if (size_ == sizeof bytes_) {
            fwrite(bytes_, 1, size_, out_);
            size_ = 0;
        }
        bytes_[size_++] = c;
    }
    void Put(const char* text, const char* end) {
        while (text != end) Put(*text++);
    }
    void Repeat(char c, size_t count) {
        for (; count > 0; --count) Put(c);
    }

  private:
    FILE* out_;
    char bytes_[512];
    size_t size_ = 0;
};

}  // namespace

// Understands %s, %d, %u, %X and %%, with an optional 0, a minimum width and, for the numbers, ll.
// The arguments must match in type and order, as for printf.
void PrintLineV(FILE* out, const char* format, va_list args) {
    LineBuffer line(out);
    for (const char* f = format; *f != '\0'; ++f) {
        if (*f != '%') {
            line.Put(*f);
            continue;
        }
        const char* const conversion = f++;
        // The zero pads strings as well as numbers.
        const char pad = *f == '0' ? *f++ : ' ';
        size_t width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + size_t(*f++ - '0');
        // f[1] is read only after an 'l', so a format ending here is not read past its terminator.
        const bool wide = f[0] == 'l' && f[1] == 'l';
        if (wide) f += 2;
        const char* text;
        const char* end;
        // Enough for the largest 64-bit value, 18446744073709551615, which has 20 digits. The sign
        // is kept apart and `end` marks the end, so neither needs room.
        char digits[20];
        bool negative = false;
        if (*f == 's') {
            text = va_arg(args, const char*);
            end = text + strlen(text);
        } else if (*f == 'd' || *f == 'u' || *f == 'X') {
            unsigned long long value;
            if (*f == 'd') {
                const long long n = wide ? va_arg(args, long long) : va_arg(args, int);
                negative = n < 0;
                // The magnitude as unsigned, so that the most negative number has one too.
                const auto bits = static_cast<unsigned long long>(n);
                // For -5, `bits` is 2^64 - 5, and subtracting it from 0 wraps round to 5.
                value = negative ? 0 - bits : bits;
            } else {
                value = wide ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
            }
            const unsigned base = *f == 'X' ? 16 : 10;
            char* first = digits + sizeof digits;
            end = first;
            // Digits are filled in from the right; the body runs at least once, so zero gives "0".
            do {
                *--first = kHexDigits[value % base];
                value /= base;
            } while (value != 0);
            text = first;
        } else if (*f == '%') {
            line.Put('%');
            continue;
        } else {  // not a conversion of the machine's: written as it stands
            // The format ended inside a conversion. Leaving the loop here keeps its ++f from
            // stepping past the terminator.
            if (*f == '\0') {
                line.Put(conversion, f);
                break;
            }
            line.Put(conversion, f + 1);
            continue;
        }
        // The sign counts towards the width and goes before zeros but after spaces: -42 gives
        // "-0042" for %05d and "  -42" for %5d. Text wider than the width is written uncut.
        const size_t shown = size_t(end - text) + (negative ? 1 : 0);
        if (negative && pad == '0') line.Put('-');
        line.Repeat(pad, width > shown ? width - shown : 0);
        if (negative && pad == ' ') line.Put('-');
        line.Put(text, end);
    }
    // Added to every line, so formats leave it out.
    line.Put('\n');
}

void PrintLine(FILE* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintLineV(out, format, args);
    va_end(args);
}

}  // namespace lines
