// The outputs of one run, put in place together: each is written beside its name as a WholeFile,
// and only once every one is whole are they renamed into place, what was there kept aside until
// all are. When any fails, every name keeps what it had and the folders made for them go again.
// And the test that no output is another output or one of the inputs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shared/files/whole_file.h"

namespace files {

class OutputSet {
  public:
    OutputSet() = default;
    ~OutputSet();  // what was not committed is discarded
    OutputSet(const OutputSet&) = delete;
    OutputSet& operator=(const OutputSet&) = delete;

    // Makes the folder `path` for outputs, and the folders above it that are missing; those made
    // are removed again unless the set is committed. False, with the folder that could not be
    // made (`path` or one above it) in `failed` and the reason in `error`.
    bool MakeFolder(const std::string& path, std::string& failed, std::string& error);
    // Begins the output `path` (see WholeFile::Begin), to be put over what is there or, with
    // `replace` false, only where nothing is. Null, with the reason in `error`, when it cannot
    // be begun; the set stays as it was.
    WholeFile* Begin(const std::string& path, WholeFile::Target target, std::string& error,
                     bool replace = true);
    // Puts every output in place, or none: false with the name that failed in `failed` and the
    // system's reason in `error` (and errno); the set is then discarded.
    bool Commit(std::string& failed, std::string& error);
    // Removes every new file and the folders made; every name keeps what it had.
    void Discard();

  private:
    struct Output {
        std::string path;
        bool replace;
        WholeFile file;
    };
    std::vector<std::unique_ptr<Output>> outputs_;
    std::vector<std::string> madeFolders_;  // in the order they were made
};

// A file a run reads or writes, as its messages name it: what it is ("the archive") and its path.
struct NamedFile {
    std::string what, path;
};

// Two names of one run that are one file: an output and an earlier output, or an output and an
// input (see OneFile).
struct Clash {
    const NamedFile* output = nullptr;
    const NamedFile* other = nullptr;  // null when there is none
    bool otherIsOutput = false;
};

// The first output that is one file with an input or with an output before it. Reads and writes
// nothing.
Clash FindClash(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs);

}  // namespace files
