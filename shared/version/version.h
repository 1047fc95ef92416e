// The programs' version: the project's, and in a git checkout the commit's description
// ("1.0.0+g5f5ff7e"), defined in a file cmake/version.cmake writes at each build.
#pragma once

namespace version {

extern const char* const kText;

// Writes "PROGRAM VERSION" and a line end to standard output, what --version answers.
void Print(const char* program);

}  // namespace version
