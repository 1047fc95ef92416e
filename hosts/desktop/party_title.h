// The invitation's own window title: qv7_ttl.txt beside the data files (qv7pack windows writes
// it), read by the Linux and the Windows window alike.
#pragma once

#include <string>

namespace desktop {

// The first line of qv7_ttl.txt in the current folder (found in any case, as DOS finds the data
// files): UTF-8 of at most kWindowTitleMaxBytes without control characters, its line end and
// outer spaces dropped. Empty when there is none, or it is no such line (the window then names
// its folder).
std::string ReadPartyTitle();

}  // namespace desktop
