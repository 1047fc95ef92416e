// The golden reports, compared and rewritten; a report that differs is written into the
// build's golden failures folder, and the failure names its first differing line.
#include "golden_reports.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support.h"

namespace golden {

namespace {

namespace fs = std::filesystem;

// Line `n` (from 1) of `text`, without its line end; "(the end)" past the last.
std::string Line(const std::string& text, size_t n) {
    size_t at = 0;
    for (size_t i = 1; i < n; ++i) {
        at = text.find('\n', at);
        if (at == std::string::npos) return "(the end)";
        ++at;
    }
    if (at == text.size()) return "(the end)";
    return text.substr(at, text.find('\n', at) - at);
}

// The number (from 1) of the first line in which `a` and `b` differ.
size_t FirstDifferentLine(const std::string& a, const std::string& b) {
    size_t line = 1;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
        if (a[i] == '\n') ++line;
    }
    return line;
}

}  // namespace

void ExpectReport(const std::string& name, const std::string& report) {
    const fs::path relative = fs::path("tests") / "golden_reports" / (name + ".txt");
    const fs::path golden = testsupport::SourceDir() / relative;
    const fs::path failed = fs::path(QV7_GOLDEN_FAILURES_DIR) / "reports" / (name + ".txt");
    fs::remove(failed);  // only a failure of this run stays
    if (std::getenv("QV7_UPDATE_GOLDEN") != nullptr) {
        fs::create_directories(golden.parent_path());
        testsupport::WriteFile(golden, report);
        return;
    }
    const bool exists = fs::exists(golden);
    const std::vector<uint8_t> bytes =
        exists ? testsupport::ReadFile(golden) : std::vector<uint8_t>{};
    const std::string want(bytes.begin(), bytes.end());
    if (exists && want == report) return;
    fs::create_directories(failed.parent_path());
    testsupport::WriteFile(failed, report);
    if (!exists) {
        ADD_FAILURE() << "no golden report " << relative << "; this run's is " << failed
                      << " (QV7_UPDATE_GOLDEN=1 writes it)";
        return;
    }
    const size_t line = FirstDifferentLine(want, report);
    ADD_FAILURE() << "the report differs from " << relative << " at line " << line
                  << "\n  want: " << Line(want, line) << "\n  got:  " << Line(report, line)
                  << "\nthis run's whole report is " << failed
                  << " (QV7_UPDATE_GOLDEN=1 takes it, once its diff is reviewed)";
}

std::string Case(const std::string& name, const std::string& text) {
    std::string entry = "=== " + name + "\n" + text;
    if (!text.empty() && text.back() != '\n') entry += "\n(no line end)\n";
    return entry;
}

}  // namespace golden
