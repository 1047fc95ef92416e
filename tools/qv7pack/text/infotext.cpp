// The info text as the viewer takes it: a line feed ends a line and the byte before it is
// dropped; every carriage return reserves 16 rows of the text bitmap; a line is drawn from
// position 0 of a 150-byte buffer whose positions 1 to 101 are reused in turn; nothing clips.
#include "tools/qv7pack/text/infotext.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "format/data_format.h"
#include "tools/messages/wording.h"
#include "tools/qv7pack/text/convert.h"
#include "tools/qv7pack/text/encoding.h"

namespace qv7pack {

namespace {

constexpr uint8_t kLineFeed = 0x0A, kReturn = 0x0D, kTab = 0x09;
constexpr int kVisibleWidth = qv7::kLineChars;
// Characters before the carriage return drawn whole: the line buffer's last position holds the
// carriage return.
constexpr int kWholeLine = int(qv7::kLineLastPosition) - 1;
// Signed 64-bit, as the scrolling loop subtracts the bound from the text's size: for a short text
// the difference must go below zero, not wrap round to a huge number.
constexpr int64_t kBytesPerReturn = qv7::kTextBytesPerReturn;
constexpr int64_t kWindowRows = qv7::kTextWindowRows;
constexpr int64_t kStep = qv7::kScrollStep;
constexpr int64_t kForwardBound = qv7::kScrollForwardBound;
constexpr int64_t kMaxReturns = qv7::kMaxCarriageReturns;

// How many items of a list the findings name.
constexpr size_t kMaxListed = 10;

// Whether a character puts any pixel on the screen. With a font its 16 bytes from code * 16
// decide, for a space as well; without one, only the space and FFh count as blank.
bool Shows(uint8_t code, const uint8_t* font) {
    if (font == nullptr) return code != ' ' && code != 0xFF;
    for (int r = 0; r < 16; ++r) {
        if (font[code * 16 + r] != 0) return true;
    }
    return false;
}

std::string LineRange(int64_t first, int64_t last) {
    if (first == last) return "line " + std::to_string(first + 1);
    return "lines " + std::to_string(first + 1) + " to " + std::to_string(last + 1);
}

// Whether the text and its bitmap fit the PC's heap, and how many lines would: a problem when
// they do not, a line when more than half of the room is taken.
void CheckMemory(const std::string& path, uint64_t bytes, int64_t carriageReturns,
                 uint32_t megabytes, Report& report) {
    // Widened before the shift: in 32 bits, 4096 MB shifted left by 20 would come out as 0.
    const uint64_t heap = uint64_t{megabytes} << 20;
    const std::string pc = "a PC of " + std::to_string(megabytes) + " MB";
    const int64_t most = qv7::MostCarriageReturns(bytes, heap);
    // Below zero, no number of lines would fit, so the sentence on the room left and the
    // comparisons with `most` have no meaning; one problem is reported and the rest is left out.
    if (most < 0) {
        report.Problem(path, "the text alone does not fit the heap of " + pc + " (" +
                                 std::to_string(qv7::InfoTextHeapBytes(bytes)) + " of " +
                                 std::to_string(heap) + " bytes with the pictures and the " +
                                 "font): the viewer is skipped and shows nothing");
        return;
    }
    const std::string room = "room for at most " + std::to_string(most) +
                             " lines ending in CR LF (--memory MB for another PC)";
    const uint64_t needed = qv7::ViewerHeapBytes(bytes, uint64_t(carriageReturns));
    // With room for 100 lines, 101 carriage returns are a problem, 51 to 100 give a plain line,
    // and 50 or fewer say nothing.
    if (carriageReturns > most) {
        report.Problem(path, "the text's bitmap does not fit the heap of " + pc + ": " +
                                 std::to_string(needed) + " bytes with the pictures and the " +
                                 "font, of " + std::to_string(heap) + "; " + room +
                                 "; the program stops with 'Not enough memory (3)'");
    } else if (carriageReturns > most / 2) {
        // Told once the text is past half of what fits; a short text fits any PC of the time.
        report.Line(path, "on " + pc + " the text and its bitmap take " + std::to_string(needed) +
                              " of " + std::to_string(heap) + " bytes of heap with the pictures " +
                              "and the font, " + room);
    }
}

}  // namespace

// Plays the viewer's writes into its line buffer byte by byte, quirks included, so that
// CheckInfoText and MeasureLegibility judge what is drawn rather than what was written. `n` counts
// the carriage return; with `n` 0 nothing of `line` is read and the result is empty.
std::string DrawnString(const uint8_t* line, size_t n) {
    char buffer[qv7::kLineBufBytes] = {};
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        buffer[pos] = char(line[i]);
        // Tested after the write, so the last position is still filled before the turn back, and
        // the increment then makes it 1, not 0: the first byte of the line keeps its place while
        // later ones are overwritten.
        if (pos >= qv7::kLineLastPosition) pos = 0;
        ++pos;
    }
    buffer[pos] = 0;
    // Drops the carriage return, or the last character where a bare line feed ends the line. After
    // 101 bytes `pos` is 101 and 100 characters stay. After 102 it has turned back to 1, so
    // positions 1 and 0 are cleared and nothing is drawn at all.
    if (pos > 0) buffer[pos - 1] = 0;
    // The string ends at its first zero: a zero byte in the line hides what follows it, and in a
    // line that turned back the terminator hides the older bytes behind it.
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

void CheckInfoText(const std::string& path, const std::vector<uint8_t>& text, const uint8_t* font,
                   uint32_t memoryMegabytes, Report& report) {
    Listing bare(kMaxListed), cut(kMaxListed), wraps(kMaxListed), tabs(kMaxListed),
        zeros(kMaxListed), returns(kMaxListed), blanks(kMaxListed);
    bool blankSeen[256] = {};
    int64_t lines = 0, carriageReturns = 0, lastShowing = -1;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kReturn) ++carriageReturns;
        if (text[i] != kLineFeed) continue;
        const uint8_t* line = text.data() + start;
        const size_t n = i - start;
        const bool endsInReturn = n > 0 && line[n - 1] == kReturn;
        const size_t chars = endsInReturn ? n - 1 : n;
        const std::string number = std::to_string(lines + 1);
        if (!endsInReturn) bare.Add(number);
        if (n > kWholeLine + 1) {
            cut.Add(number + " (" + std::to_string(chars) + " characters)");
        }
        const std::string drawn = DrawnString(line, n);
        if (n <= kWholeLine + 1 && drawn.size() > kVisibleWidth) {
            wraps.Add(number + " (" + std::to_string(drawn.size()) + " characters)");
        }
        if (std::memchr(line, kTab, chars)) tabs.Add(number);
        if (std::memchr(line, 0, chars)) zeros.Add(number);
        if (std::memchr(line, kReturn, chars)) returns.Add(number);
        bool showing = false;
        for (char c : drawn) {
            const uint8_t code = uint8_t(c);
            if (Shows(code, font)) {
                showing = true;
            } else if (font != nullptr && code != ' ' && code != 0xFF && !blankSeen[code]) {
                blankSeen[code] = true;
                blanks.Add(Hex(code) + " (line " + number + ")");
            }
        }
        if (showing) lastShowing = lines;
        ++lines;
        start = i + 1;
    }
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] == kReturn) ++carriageReturns;
    }

    // Scrolling: Down moves two lines while the window then still ends inside the rows that
    // the carriage returns reserve.
    const int64_t textSize = carriageReturns * kBytesPerReturn;
    int64_t scrollEnd = 0;
    while (scrollEnd < textSize - kForwardBound) scrollEnd += kStep;
    const int64_t firstRow = scrollEnd / 640;
    const int64_t lastWhole = (firstRow + kWindowRows - 16) / 16;  // the last line shown whole

    std::string summary = std::to_string(text.size()) + " bytes, " + std::to_string(lines) +
                          (lines == 1 ? " line" : " lines");
    if (scrollEnd == 0) {
        summary += ", does not scroll (that takes 26 lines ending in CR LF or more)";
    } else {
        summary += ", scrolls " + std::to_string(scrollEnd / kStep) + " steps of two lines";
    }
    report.Line(path, summary);

    if (text.empty()) report.Problem(path, "empty: no text shows");
    const std::optional<TextEncoding> encoding = TellEncoding(text, HasCp437Form);
    // Past ASCII, the encoding taken is worth a line: code page 437, the viewer's, when the
    // bytes tell no other (else the problem below names the one they tell).
    const bool pastAscii =
        std::any_of(text.begin(), text.end(), [](uint8_t b) { return b >= 0x80; });
    if (pastAscii && (!encoding || encoding->page == &encodings::kCp437)) {
        report.Line(path, encoding ? "taken as code page 437 (" + encoding->why + ")"
                                   : std::string("taken as code page 437, as the viewer takes ") +
                                         "every byte; its bytes tell no other encoding for "
                                         "certain");
    }
    if (encoding && encoding->page != &encodings::kCp437) {
        const bool utf8 = encoding->kind == TextEncoding::Kind::kUtf8;
        const bool told = encoding->kind == TextEncoding::Kind::kCodePage;
        report.Problem(
            path, "the text is " + encoding->title + (told ? " (" + encoding->why + ")" : "") +
                      ": the viewer shows each byte as a character of code page " + "437, so " +
                      (utf8 ? "an accented letter shows as two and a box-drawing "
                              "character as three"
                            : "its letters past ASCII show as other characters") +
                      "; convert it with qv7pack text " + path + " -o " + path);
    }
    if (carriageReturns > kMaxReturns) {
        report.Problem(path, "more than " + std::to_string(kMaxReturns) +
                                 " carriage returns: the program cannot size its text bitmap " +
                                 "and stops with 'Not enough memory (3)'");
    }
    CheckMemory(path, text.size(), carriageReturns, memoryMegabytes, report);
    if (bare.count() > 0) {
        report.Problem(path, "lines that end in a bare line feed (no CR) lose their last " +
                                 std::string("character and reserve no rows: ") + Lines(bare));
    }
    if (cut.count() > 0) {
        report.Problem(
            path, "lines over 100 characters are cut, only parts of them are drawn: " + Lines(cut));
    }
    if (wraps.count() > 0) {
        report.Problem(path, "lines over 78 characters run past the right edge and wrap to " +
                                 std::string("the left, one pixel row lower: ") + Lines(wraps));
    }
    if (tabs.count() > 0) {
        report.Problem(path, "tabs are not expanded, they show as glyph 09h: " + Lines(tabs));
    }
    if (zeros.count() > 0) {
        report.Problem(path, "a zero byte hides the rest of its line: " + Lines(zeros));
    }
    if (returns.count() > 0) {
        report.Problem(path,
                       "a carriage return inside a line shows as glyph 0Dh: " + Lines(returns));
    }
    if (start < text.size()) {
        report.Problem(path, "the last " + std::to_string(text.size() - start) +
                                 " bytes come after the last line feed and are never drawn; " +
                                 "end the text with CR LF");
    }
    if (blanks.count() > 0) {
        report.Problem(path,
                       "characters whose glyphs in the archive's font are blank: " + blanks.text());
    }
    if (lastShowing > lastWhole) {
        // Two empty CR LF lines at the end always bring the last line into view.
        report.Problem(path, LineRange(lastWhole + 1, lastShowing) + " never shown whole: at the " +
                                 "end the window shows " + LineRange(firstRow / 16, lastWhole) +
                                 "; end the text with two empty lines");
    }
}

}  // namespace qv7pack
