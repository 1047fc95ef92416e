// qv7pack check: whether an archive, and optionally an info text, would show as meant.
#pragma once

#include <string>

namespace qv7pack {

// Prints the findings on standard output; true when there is no problem.
bool Check(const std::string& archivePath, const std::string& infoTextPath);

}  // namespace qv7pack
