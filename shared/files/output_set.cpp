// A set of outputs put in place together, and the test that none of them is another file of the
// run.
#include "shared/files/output_set.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#endif

namespace files {

namespace {

int MakeOneFolder(const std::string& path) {
#ifdef _WIN32
    return _mkdir(path.c_str());
#else
    return mkdir(path.c_str(), 0777);
#endif
}

}  // namespace

OutputSet::~OutputSet() {
    Discard();
}

// Works from the top down: the missing folder above is made by recursion before this one, so
// madeFolders_ holds parents ahead of children. For "a/b" with neither there, "a" is recorded
// first, then "a/b".
bool OutputSet::MakeFolder(const std::string& path, std::string& failed, std::string& error) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        failed = path;
        // KindOf has no word for a regular file and would call it special, so that case is named
        // here.
        error = std::string(S_ISREG(st.st_mode) ? "a file" : KindOf(st.st_mode)) + ", not a folder";
        return false;
    }
    const size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos && slash > 0 &&
        !MakeFolder(path.substr(0, slash), failed, error))
        return false;
    if (MakeOneFolder(path) != 0) {
        // Made by someone else since the stat, or just now by the recursion when `path` ends in a
        // slash. It isn't recorded, so Discard won't remove it on this entry's account.
        if (errno == EEXIST) return true;
        failed = path;
        error = "cannot make the folder: " + std::string(std::strerror(errno));
        return false;
    }
    madeFolders_.push_back(path);
    return true;
}

WholeFile* OutputSet::Begin(const std::string& path, WholeFile::Target target, std::string& error,
                            bool replace) {
    auto output = std::make_unique<Output>();
    output->path = path;
    output->replace = replace;
    if (!output->file.Begin(path, target, error)) return nullptr;
    // Each Output has its own allocation, so the WholeFile pointers already handed out stay valid
    // when the vector grows.
    outputs_.push_back(std::move(output));
    return &outputs_.back()->file;
}

bool OutputSet::Commit(std::string& failed, std::string& error) {
    // Every file whole on the disk first: a full disk shows here, before any name changes.
    for (const auto& output : outputs_) {
        if (output->file.Finish(error)) continue;
        failed = output->path;
        // Discard makes system calls that may change errno, so the reason is held across it.
        const int reason = errno;
        Discard();
        errno = reason;
        return false;
    }
    size_t placed = 0;
    for (; placed < outputs_.size(); ++placed) {
        Output& output = *outputs_[placed];
        if (!output.file.Place(error, output.replace, true)) break;
    }
    // `placed` is now the index of the output that failed. Place has already restored that name
    // itself, so the undoing starts at the one before it: if the third fails, the second is put
    // back, then the first.
    if (placed < outputs_.size()) {
        failed = outputs_[placed]->path;
        const int reason = errno;
        while (placed > 0) outputs_[--placed]->file.PutBack();
        Discard();
        errno = reason;
        return false;
    }
    // From here nothing can be undone, so the old files go only once every Place has succeeded.
    for (const auto& output : outputs_) output->file.ForgetOld();
    outputs_.clear();
    madeFolders_.clear();
    return true;
}

void OutputSet::Discard() {
    outputs_.clear();  // each new file is removed with its WholeFile
    // Children before parents, since rmdir removes only an empty folder; one that holds anything
    // else stays.
    for (auto folder = madeFolders_.rbegin(); folder != madeFolders_.rend(); ++folder)
        rmdir(folder->c_str());
    madeFolders_.clear();
}

Clash FindClash(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& inputs) {
    for (size_t k = 0; k < outputs.size(); ++k) {
        const NamedFile& output = outputs[k];
        for (const NamedFile& input : inputs) {
            if (OneFile(output.path, input.path)) return {&output, &input, false};
        }
        // Only earlier outputs are compared, so each pair is tested once and no output meets
        // itself. The result points into the caller's vectors, which must outlive it.
        for (size_t j = 0; j < k; ++j) {
            if (OneFile(output.path, outputs[j].path)) return {&output, &outputs[j], true};
        }
    }
    return {};
}

}  // namespace files
