// Failures, warnings and notes.
#include "tools/messages/failure.h"

#include <cstdio>

#include "tools/messages/printable.h"

namespace qv7pack {

// Fail prints nothing and leaves by throwing, while the other three print one line at once and
// return to the caller.
void Fail(const std::string& message) {
    throw Failure(message);
}

void Warn(const std::string& message) {
    PrintLine(stderr, "qv7pack: warning: " + message);
}

void Note(const std::string& message) {
    PrintLine(stderr, "qv7pack: " + message);
}

void Tell(const std::string& line) {
    PrintLine(stdout, line);
}

}  // namespace qv7pack
