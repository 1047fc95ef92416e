// Whole-file reads with a size limit, and writes that replace a file only once it is complete:
// alone, or all the outputs of a command together. What cannot be done is thrown as a Failure
// naming the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shared/files/output_set.h"

namespace qv7pack {

// The whole of `path`, refused when it is larger than `maxBytes` (the message saying what it is
// too large for: "a font") or cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxBytes,
                                   const std::string& what = "");

// Writes `bytes` to a temporary file beside `path` and renames it over `path` once all of it is
// written and flushed. On any failure the temporary file is removed and `path` is untouched.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// The outputs of one command, put in place together once every one is whole (files::OutputSet):
// a failure of any leaves every name as it was and the folders made gone again.
class Outputs {
  public:
    // Makes the folder `path` (and those above it) for the outputs.
    void MakeFolder(const std::string& path);
    // Writes `bytes` beside `path` at once, to be put in place over what is there, or with
    // `replace` false only where nothing is.
    void Add(const std::string& path, const std::vector<uint8_t>& bytes, bool replace = true);
    // Every output in place, or none.
    void Commit();

  private:
    files::OutputSet set_;
};

// A file a command reads or writes, as the messages name it: what it is ("the title") and its
// path.
using Input = files::NamedFile;

// Throws OutputIsInput, naming both, when an output is one file with any of `inputs` or with
// another output (through links, by device and inode, or by name where nothing is yet). Reads
// and writes nothing.
void RefuseClashes(const std::vector<Input>& outputs, const std::vector<Input>& inputs);
// The same for a command of one output.
void RefuseOutputOverInput(const std::string& out, const std::vector<Input>& inputs);

}  // namespace qv7pack
