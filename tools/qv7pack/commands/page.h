// qv7pack page: the invitation as one self-contained HTML file that plays from the disk.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace qv7pack
