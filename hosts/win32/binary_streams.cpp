// Binary standard streams from the start of every Windows program that links this.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

#include "hosts/win32/streams.h"

namespace win32 {

void MakeStreamsBinary() {
    for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

namespace {

const bool binaryFromTheStart = (MakeStreamsBinary(), true);

}  // namespace

}  // namespace win32
