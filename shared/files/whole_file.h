// Files written whole or not at all: the bytes go into a new file beside the name, which is
// renamed into place only once everything is written and flushed; a failure removes it, and the
// name keeps what it had. Several outputs of one run put in place together (OutputSet), and the
// tests of whether two names are one file.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace files {

class WholeFile {
  public:
    // What may stand at the name. kFile: a regular file, or nothing yet. kStream also takes a
    // FIFO, a device or one of the process's own standard streams, written straight into.
    enum class Target { kFile, kStream };

    WholeFile() = default;
    ~WholeFile();  // a file never committed is removed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Starts the file that will be `path`. A symbolic link there stays and the file it names is
    // replaced, keeping its mode; a new file gets the mode any new file gets. False, with the
    // reason in `error`, when it cannot be made.
    bool Begin(const std::string& path, Target target, std::string& error);
    // The file's name while it is being written (`path` itself for a stream).
    const std::string& Writing() const { return writing_; }
    // Appends `size` bytes. False once a write failed; Commit then gives the reason.
    bool Write(const void* bytes, size_t size);
    // The file's descriptor while it is being written, -1 otherwise.
    int Descriptor() const { return fd_; }
    // The errno of the write that failed, or 0.
    int WriteError() const { return writeError_; }
    // A stdio stream that writes into the file, for a writer that prints (a log); null when
    // none can be made. A write that fails is kept with its reason as Write keeps it, at the
    // latest when CloseStream closes the stream, and Commit tells it.
    std::FILE* OpenStream();
    void CloseStream(std::FILE* stream);
    // Flushes the file and puts it in place: over what was there, or with `replace` false only
    // where nothing is. False with the system's reason in `error` (and errno); the new file is
    // removed.
    bool Commit(std::string& error, bool replace = true);
    // Removes the new file; the name keeps what it had.
    void Discard();

  private:
    friend class OutputSet;
    // Commit's steps, for a set of files put in place together: the file flushed and closed
    // (it stays beside its name); put in place, the file that was there kept aside under a
    // name of its own while `keepOld`; that file put back (or the name freed when there was
    // none); and the file kept aside let go.
    bool Finish(std::string& error);
    bool Place(std::string& error, bool replace, bool keepOld);
    void PutBack();
    void ForgetOld();
    void RestoreOld();  // the file kept aside back at the name

    int fd_ = -1;
    int slot_ = -1;           // in the table of files to remove on a signal
    bool stream_ = false;     // written straight into what is there
    bool temporary_ = false;  // `writing_` is a file made here, removed unless committed
    int writeError_ = 0;
    bool finished_ = false;  // flushed and closed, not yet in place
    bool placed_ = false;    // in place, and `old_` (if any) not yet let go
    std::string path_, writing_, old_;
};

// Writes `size` bytes as the file `path`, whole or not at all (a stream target as it comes).
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size,
                    WholeFile::Target target, std::string& error);

// True when `a` and `b` both exist and are one file (the same device and inode, links followed).
bool SameFile(const std::string& a, const std::string& b);

// True when writing `a` would write the file `b` names: the same file now (SameFile: hard links
// and symbolic links too), or, where nothing is yet, the same name in the same folder (links
// followed as WholeFile follows them, "." and ".." resolved; not case-sensitive on Windows).
bool OneFile(const std::string& a, const std::string& b);

// What a file that is not a regular one is, for messages: "a folder", "a FIFO", ...
const char* KindOf(mode_t mode);

// Removes every file begun and not yet committed or discarded. Safe in a signal handler.
void RemoveUnfinished();

}  // namespace files
