// The one way the tool reports a failure, and the notes and warnings it gives on the way.
#pragma once

#include <stdexcept>
#include <string>

namespace qv7pack {

// A failure to report: the message names the file and what is wrong. Caught in main.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An output that is one of the inputs: a wrong command line.
struct OutputIsInput : Failure {
    using Failure::Failure;
};

// A text whose encoding is unknown or in doubt, to be said with --from: a wrong command line.
struct EncodingInDoubt : Failure {
    using Failure::Failure;
};

[[noreturn]] void Fail(const std::string& message);

// "qv7pack: warning: MESSAGE" on standard error.
void Warn(const std::string& message);
// "qv7pack: MESSAGE" on standard error: something the tool did that the user should know.
void Note(const std::string& message);
// LINE on standard output: what the command did. These three, the report and the failures
// print outside text only as text (Printable).
void Tell(const std::string& line);

}  // namespace qv7pack
