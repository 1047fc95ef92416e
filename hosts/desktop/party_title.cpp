// The party's title for the window, read once when the host starts.
#include "hosts/desktop/party_title.h"

#include <cstdio>
#include <memory>

#include "format/data_format.h"
#include "machine/dos_files.h"
#include "shared/encodings/cp437.h"

namespace desktop {

// Reads the bytes, cuts them to the first line, checks each character and trims last; a failed
// step returns an empty title.
std::string ReadPartyTitle() {
    const std::string path = pc::FindDosFile(qv7::kWindowTitleName);
    if (path.empty()) return "";
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return "";
    // One byte beyond the limit, so an overlong file shows by filling it; later lines count too.
    std::string text(qv7::kWindowTitleMaxBytes + 1, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file.get()));
    if (text.size() > qv7::kWindowTitleMaxBytes) return "";
    text = text.substr(0, text.find_first_of("\r\n"));
    size_t at = 0;
    uint32_t c = 0;
    while (at < text.size()) {
        // One bad character rejects the whole line, C1 controls included.
        if (!encodings::NextUtf8(text, at, c) || c < 0x20 || (c >= 0x7F && c <= 0x9F)) return "";
    }
    const size_t first = text.find_first_not_of(' ');
    // For "  Hi ", first is 2 and the last non-space 3, so 3 + 1 - 2 = 2 bytes remain.
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

}  // namespace desktop
