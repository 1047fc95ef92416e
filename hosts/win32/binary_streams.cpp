// Standard input, output and error in binary mode from the start of every Windows program that
// links this, before main: the C run-time would otherwise write "\n" as "\r\n".
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <initializer_list>

namespace {

bool MakeStreamsBinary() {
    for (FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
    return true;
}

const bool binaryFromTheStart = MakeStreamsBinary();

}  // namespace
