// qv7pack page: the invitation as one self-contained HTML file that plays from the disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv7pack {

struct PageOptions {
    std::string out;
    std::string archive;     // empty: the page folder's own
    std::string text;        // the info text (qv7_inf.dat); empty: the page folder's own, if any
    std::string farewell;    // empty: the page folder's own, if any
    std::string sourceText;  // the organiser's UTF-8 text, shown below the canvas
    std::string title;       // empty: the first line of the text that has letters
    std::string language;    // the page's language; empty: guessed from the text
    std::string web;         // the page's program; empty: the installed or built one
    bool show = false;       // opens as a show for a big screen (?show)
    std::string intro;       // the show's seconds of intro and of a step; empty: the page's own
    std::string step;
    uint32_t memoryMegabytes = 0;  // the PC the info text is checked against
};

// Writes `out`: the page of `web` with its scripts, the program and the data in it (gzipped,
// unpacked by the browser). Refuses an archive or info text that `check` finds problems in, and
// an `out` that is one of the inputs or of the page's own parts.
// Failures are thrown as Failure; `out` is then untouched.
void MakePage(const PageOptions& options);

// Refuses, for `command`, the organiser's text at `path` where `bytes` are no UTF-8.
void RefuseNonUtf8(const std::string& command, const std::string& path,
                   const std::vector<uint8_t>& bytes);

// The info text as the viewer shows it, in UTF-8: code page 437 but for the letters that the
// palette block of `archive` records laid into codes; CR LF ends a line.
std::string DecodeInfoText(const std::vector<uint8_t>& text, const std::vector<uint8_t>& archive);

}  // namespace qv7pack
