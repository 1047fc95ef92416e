// The photographs and the Pillow script, run as a subprocess.
#include "photograph_fixtures.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace qv7packtest {

const Photograph kDetailed{"life_by_Aitzol_Berasategi.jpg", "lomiri-wallpapers-16.04"};
const Photograph kGrass{"seeding_by_Clements_Engelhardt.jpg", "lomiri-wallpapers-16.04"};
const Photograph kBark{"Kleiber_by_Lukas_Baubkus.jpg", "lomiri-wallpapers-20.04"};

// Plain concatenation, so `file` must be a bare name within the wallpaper folder.
std::string Photograph::path() const {
    return std::string("/usr/share/backgrounds/") + file;
}

bool HavePhotograph(const Photograph& photograph) {
    if (std::filesystem::exists(photograph.path())) return true;
    const char* ci = std::getenv("CI");
    // Adds a non-fatal failure and still falls through to false, so a caller's skip cannot hide a
    // missing package under CI.
    if (ci != nullptr && std::string(ci) == "true") {
        ADD_FAILURE() << photograph.package << " is not installed, and CI=true needs it";
    }
    return false;
}

std::string Photographs(const std::vector<std::string>& args, const testsupport::TempDir& dir) {
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     (testsupport::SourceDir() / "tests/photographs.py").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = testsupport::Run(argv, dir.path());
    // A failed run is recorded without stopping the test; the caller still gets whatever was
    // printed.
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

// Text that starts with no number gives 0, since strtod reports no error here.
double Number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

double NumberBefore(const std::string& text, const std::string& what) {
    const size_t at = text.find(what);
    if (at == std::string::npos) return -1;
    size_t start = at;
    // Walks back over digits and dots only, so a minus sign is lost: "-3 levels" gives 3. With no
    // digit before `what` the slice is empty and the result is 0, not -1.
    while (start > 0 &&
           (std::isdigit(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '.')) {
        --start;
    }
    return Number(text.substr(start, at - start));
}

}  // namespace qv7packtest
