// Real photographs from Debian's wallpaper packages for the qv7pack tests, and
// tests/photographs.py, which scales, letters and measures them with Pillow.
#pragma once

#include <string>
#include <vector>

#include "support.h"

namespace qv7packtest {

// The photographs, each with the package that installs it.
struct Photograph {
    const char* file;  // in /usr/share/backgrounds/
    const char* package;
    std::string path() const;
};
// A forest stream: leaves, stones and water, detail everywhere.
extern const Photograph kDetailed;
// Dandelions in grass.
extern const Photograph kGrass;
// A nuthatch on the bark of a tree.
extern const Photograph kBark;

// Whether `photograph` is installed; a test skips without it, and fails under CI.
bool HavePhotograph(const Photograph& photograph);

// tests/photographs.py with `args` in `dir`; its standard output.
std::string Photographs(const std::vector<std::string>& args, const testsupport::TempDir& dir);

double Number(const std::string& text);
// The number in `text` just before `what`: "6.2 levels" gives 6.2 for " levels"; -1 if none.
double NumberBefore(const std::string& text, const std::string& what);

}  // namespace qv7packtest
