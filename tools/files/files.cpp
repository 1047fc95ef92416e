// Whole-file reads and complete-or-nothing writes.
#include "tools/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shared/files/whole_file.h"
#include "tools/messages/failure.h"

namespace qv7pack {

// Reading collects a file in one vector through plain POSIX calls, while writing goes through the
// set_ inside an Outputs, which puts nothing in place before Commit. WriteFileAtomically is the
// one-file case, a single Add and then Commit. For several outputs, Add each to the same Outputs
// and Commit once. The clash checks touch neither path, so they belong before the first read or
// write. Errors leave as exceptions, and the read closes its descriptor before each throw that
// follows the open.
std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t maxBytes,
                                   const std::string& what) {
    const std::string tooLarge = "too large" + (what.empty() ? "" : " for " + what) + " (at most " +
                                 std::to_string(maxBytes) + " bytes)";
    // Opened without blocking, so that a FIFO or a device is refused at once instead of waiting
    // for a writer; a regular file reads the same either way.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) Fail(path + ": cannot open: " + std::strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // close may overwrite errno, so the cause is kept first.
        const int error = errno;
        close(fd);
        Fail(path + ": cannot read: " + std::strerror(error));
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        Fail(path + ": " + files::KindOf(st.st_mode) + ", not a regular file");
    }
    // Refuses by the reported size before reading anything. The loop checks again, since a file
    // can grow after fstat.
    if (uint64_t(st.st_size) > maxBytes) {
        close(fd);
        Fail(path + ": " + std::to_string(st.st_size) + " bytes, " + tooLarge);
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        // A signal interrupted the call before any byte arrived, so repeating it loses nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            close(fd);
            Fail(path + ": cannot read: " + std::strerror(error));
        }
        if (n == 0) break;
        // Checked before the insert, so bytes never exceeds the limit: with maxBytes 4096 and 4000
        // held, 96 more pass and 97 are refused.
        if (bytes.size() + uint64_t(n) > maxBytes) {
            close(fd);
            Fail(path + ": " + tooLarge);
        }
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    close(fd);
    return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    Outputs outputs;
    outputs.Add(path, bytes);
    outputs.Commit();
}

void Outputs::MakeFolder(const std::string& path) {
    // The message names `failed` rather than `path`, because the folder at fault may be one above
    // it.
    std::string failed, error;
    if (!set_.MakeFolder(path, failed, error)) Fail(failed + ": " + error);
}

void Outputs::Add(const std::string& path, const std::vector<uint8_t>& bytes, bool replace) {
    std::string error;
    files::WholeFile* file = set_.Begin(path, files::WholeFile::Target::kFile, error, replace);
    if (!file) Fail(path + ": " + error);
    if (!file->Write(bytes.data(), bytes.size()))
        Fail(path + ": cannot write: " + std::strerror(file->WriteError()));
}

void Outputs::Commit() {
    std::string failed, error;
    if (!set_.Commit(failed, error)) Fail(failed + ": " + error);
}

void RefuseClashes(const std::vector<Input>& outputs, const std::vector<Input>& inputs) {
    const files::Clash clash = files::FindClash(outputs, inputs);
    // A null `other` means no clash, so the pointers are followed only after this test.
    if (!clash.other) return;
    const Input& out = *clash.output;
    const Input& other = *clash.other;
    if (clash.otherIsOutput) {
        throw OutputIsInput(other.what + " " + other.path + " and " + out.what + " " + out.path +
                            " would be one file; give each its own; nothing was read or written");
    }
    throw OutputIsInput("the output " + out.path + " is the same file as " + other.what + " " +
                        other.path + "; nothing was read or written");
}

void RefuseOutputOverInput(const std::string& out, const std::vector<Input>& inputs) {
    RefuseClashes({{"the output", out}}, inputs);
}

}  // namespace qv7pack
