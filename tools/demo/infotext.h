// The info text of the demo data: the party's invitation, as the viewer reads it.
#pragma once

#include <string>

namespace demo {

// The text in CP437 with CR LF line ends. A character without a CP437 code is a Failure.
std::string InfoText();

}  // namespace demo
