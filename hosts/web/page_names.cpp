// Prints the names of the data files (archive, info text, farewell), one a line, for the page's
// build: the page names them as the data format does, so that it can fetch them at once.
#include <cstdio>

#include "format/data_format.h"

int main() {
    std::printf("%s\n%s\n%s\n", qv7::kArchiveName, qv7::kInfoName, qv7::kFarewellName);
}
