// Failures, warnings and notes.
#include "tools/qv7pack/messages/failure.h"

#include <cstdio>

namespace qv7pack {

// Fail throws its message as a Failure and so never returns, while Warn and Note print theirs on
// standard error and let the caller carry on.
void Fail(const std::string& message) {
    throw Failure(message);
}

void Warn(const std::string& message) {
    std::fprintf(stderr, "qv7pack: warning: %s\n", message.c_str());
}

void Note(const std::string& message) {
    std::fprintf(stderr, "qv7pack: %s\n", message.c_str());
}

}  // namespace qv7pack
