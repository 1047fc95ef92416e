// qv7pack windows: the invitation as a zip to hand out for Windows: qv7inv.exe with the data
// files, the party's README.txt and the licences, in a folder qv7inv/.
#pragma once

#include <cstdint>
#include <string>

namespace qv7pack {

struct WindowsOptions {
    std::string out;
    std::string archive;
    std::string text;        // the info text (qv7_inf.dat)
    std::string farewell;    // optional
    std::string title;       // the party's title: the README's first line and the window's
    std::string sourceText;  // the organiser's UTF-8 text for the README; empty: the info text
    std::string windows;     // the exe and its texts; empty: the installed or built ones
    uint32_t memoryMegabytes = 0;  // the PC the info text is checked against
};

// Writes the zip `out`, whole or not at all. Refuses data that `check` finds problems in, and
// an `out` that is one of the inputs (the exe and its texts included).
void MakeWindowsZip(const WindowsOptions& options);

}  // namespace qv7pack
