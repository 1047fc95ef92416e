// qv7pack's reports and messages as reviewed text files, tests/golden_reports/NAME.txt, held
// byte for byte: a change to what a command prints shows up as a diff of them. The tests assert
// the statuses and the facts that matter in C++ and leave the wording to these files.
// QV7_UPDATE_GOLDEN=1 rewrites the files from the current build instead of comparing; a report
// that differs is written as NAME.txt into golden_failures/reports/ of the build, to be diffed.
#pragma once

#include <string>

namespace golden {

// Expects `report` to be the golden report NAME (a path under tests/golden_reports/ without
// ".txt"); rewrites it instead under QV7_UPDATE_GOLDEN.
void ExpectReport(const std::string& name, const std::string& report);

// One case of a table in a report of several: a line naming it, then its text, which is marked
// where it does not end in a line end.
std::string Case(const std::string& name, const std::string& text);

}  // namespace golden
