// The lines that `check` prints: findings, warnings (the program shows the data as meant, other
// readers or later edits may not) and problems (it would not show as meant).
#pragma once

#include <string>

namespace qv7pack {

class Report {
  public:
    // "SUBJECT: TEXT" on standard output.
    void Line(const std::string& subject, const std::string& text);
    void Warning(const std::string& subject, const std::string& text);
    void Problem(const std::string& subject, const std::string& text);
    // The closing line; true when there were no problems.
    bool Finish();

  private:
    int warnings_ = 0;
    int problems_ = 0;
};

}  // namespace qv7pack
