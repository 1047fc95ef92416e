// qv7inv-headless: runs the program on the emulated PC without a display. Standard output and
// the exit status are the program's own.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "format/data_format.h"
#include "hosts/core/host_core.h"
#include "hosts/headless/headless_host.h"
#include "machine/dos_files.h"
#include "shared/files/whole_file.h"

namespace {

// No output goes over a file the program reads, as DOS would find it. False, with a line
// naming both, when one would.
bool OutputsSpareInputs(const headless::Options& o) {
    for (const files::NamedFile& output : headless::Outputs(o)) {
        const std::string &option = output.what, &path = output.path;
        for (const char* name : qv7::kDataFileNames) {
            if (!pc::WouldOverwriteDosFile(path, name)) continue;
            std::fprintf(stderr,
                         "qv7inv-headless: %s %s would write over %s, which the program reads; "
                         "nothing was written\n",
                         option.c_str(), path.c_str(), name);
            return false;
        }
    }
    return true;
}

// The log into place; false (told on stderr, no file left) when it could not be written.
bool FinishLog(const std::string& path, files::WholeFile& logFile, FILE* logStream) {
    if (!logStream) return true;
    logFile.CloseStream(logStream);
    std::string error;
    return logFile.Commit(error) || headless::Complain(path, error);
}

}  // namespace

// The run ends back here however the program stops: the machine's log and the recordings are
// completed before the process ends. An output that could not be written ends it with its own
// status; a stop by a signal ends it by that signal once the files are complete.
int main(int argc, char** argv) {
    headless::Options options;
    if (const int status = headless::ParseOptions(argc, argv, options); status >= 0) return status;
    if (!OutputsSpareInputs(options)) return headless::kUsageStatus;
    headless::CatchEndingSignals();
    files::WholeFile logFile;
    FILE* logStream = nullptr;
    if (!options.log.empty()) {
        std::string error;
        if (!logFile.Begin(options.log, files::WholeFile::Target::kStream, error)) {
            headless::Complain(options.log, error);
            return headless::Recordings::kOutputFailedStatus;
        }
        logStream = logFile.OpenStream();
        if (!logStream) {
            headless::Complain(options.log, std::string("cannot write: ") + std::strerror(errno));
            return headless::Recordings::kOutputFailedStatus;
        }
        std::setvbuf(logStream, nullptr, _IOLBF, 1 << 16);
        options.machine.log = logStream;
    }
    headless::Recordings recordings(options);
    if (recordings.Failed()) return headless::Recordings::kOutputFailedStatus;
    core::VirtualClock clock;
    core::Settings settings;
    settings.host = "qv7inv-headless";
    settings.script = options.keys;
    settings.maxRetraces = options.maxRetraces;
    core::HostCore host(clock, recordings, std::move(settings));
    struct Summary final : core::RunWatch {
        void Ended(pc::Machine& m) override { m.LogSummary(); }
    } summary;
    const int status = host.Run(options.machine, &summary).status;

    bool written = recordings.Finish();
    written = FinishLog(options.log, logFile, logStream) && written;
    std::fflush(stdout);
    if (const int signal = headless::EndingSignal()) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return written ? status : headless::Recordings::kOutputFailedStatus;
}
