/*
 * Joins the caller's program name and the shared version text.
 */
#include "shared/version/version.h"

#include <cstdio>

namespace version {

void Print(const char* program) {
    std::printf("%s %s\n", program, kText);
}

}  // namespace version
