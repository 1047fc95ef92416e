// Printing the findings of `check`.
#include "report.h"

#include <cstdio>

namespace qv7pack {

// Prints each finding at once to standard output, counting warnings and problems on the way.
// Finish comes after the last finding and turns the counts into the closing line; only problems
// make it return false.
void Report::Line(const std::string& subject, const std::string& text) {
    std::printf("%s: %s\n", subject.c_str(), text.c_str());
}

void Report::Warning(const std::string& subject, const std::string& text) {
    ++warnings_;
    Line(subject, "warning: " + text);
}

void Report::Problem(const std::string& subject, const std::string& text) {
    ++problems_;
    Line(subject, "problem: " + text);
}

bool Report::Finish() {
    auto count = [](int n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    // One problem and two warnings give "1 problem, would not show as meant (2 warnings)".
    std::string text = problems_ == 0 ? "shows as meant"
                                      : count(problems_, "problem") + ", would not show as meant";
    if (warnings_ > 0) text += " (" + count(warnings_, "warning") + ")";
    Line("result", text);
    return problems_ == 0;
}

}  // namespace qv7pack
