// Printing the findings of `check`.
#include "tools/messages/report.h"

#include "tools/messages/printable.h"
#include "tools/messages/wording.h"

namespace qv7pack {

// Each finding is printed as soon as it is made, through Line, while Warning and Problem also
// count it; Finish turns the counts into the closing verdict, so it belongs after the last
// finding.
void Report::Line(const std::string& subject, const std::string& text) {
    PrintLine(stdout, subject + ": " + text);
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
    std::string text = problems_ == 0 ? "shows as meant"
                                      : Count(problems_, "problem") + ", would not show as meant";
    if (warnings_ > 0) text += " (" + Count(warnings_, "warning") + ")";
    Line("result", text);
    // Warnings alone still give true; they only add their count to the closing line.
    return problems_ == 0;
}

}  // namespace qv7pack
