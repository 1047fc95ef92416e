// The info text of the demo data: the party's invitation, as the viewer reads it.
#pragma once

#include <string>

// The text in CP437 with CR LF line ends.
std::string InfoText();

// Empty if `text` suits the viewer (CR LF lines of at most 78 characters, no tabs or zero
// bytes, at least 40 lines); otherwise what is wrong with it.
std::string CheckInfoText(const std::string& text);
