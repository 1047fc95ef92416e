// The golden table, read, checked and rewritten; a screen that differs is written as
// SCENE.png into the build's golden failures folder, to be looked at.
#include "golden_table.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "dumps.h"
#include "shared/dac/dac.h"
#include "shared/png/png_write.h"
#include "support.h"

namespace golden {

namespace {

namespace fs = std::filesystem;

struct Scene {
    std::string name, keys;
    int retrace = 0;
    std::string hash;
};

fs::path TablePath() {
    return testsupport::SourceDir() / "tests" / "golden_screens.tsv";
}

std::vector<Scene> ReadTable() {
    std::vector<Scene> scenes;
    std::ifstream in(TablePath());
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        Scene s;
        std::string retrace;
        std::getline(fields, s.name, '\t');
        std::getline(fields, s.keys, '\t');
        std::getline(fields, retrace, '\t');
        std::getline(fields, s.hash, '\t');
        s.retrace = std::atoi(retrace.c_str());
        scenes.push_back(s);
    }
    return scenes;
}

// FNV-1a, 64 bits: enough to tell screens apart, and no library needed.
std::string Fnv1a64(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

// Writes the dump `dump` as an indexed PNG through its DAC into the build's golden_failures/
// and returns the PNG's path, or what went wrong.
std::string WriteFailedScreen(const fs::path& dump, const std::string& scene) {
    const testsupport::Dump d = testsupport::ReadDump(dump);
    if (d.pixels.size() != testsupport::kPictureBytes || d.dac.size() != testsupport::kDacBytes) {
        return "no picture: the dump is cut short";
    }
    uint8_t pal8[testsupport::kDacBytes];
    dac::WidenPalette(d.dac.data(), pal8);
    std::string error;
    const std::vector<uint8_t> png = png::EncodeIndexedPng(d.pixels.data(), 640, 480, pal8, error);
    if (png.empty()) return "no picture: " + error;
    const fs::path folder = QV7_GOLDEN_FAILURES_DIR;
    fs::create_directories(folder);
    const fs::path file = folder / (scene + ".png");
    testsupport::WriteFile(file, png);
    return file.string();
}

}  // namespace

void CheckScreens(const std::vector<std::string>& headless, const fs::path& demo, bool update) {
    std::vector<Scene> scenes = ReadTable();
    ASSERT_FALSE(scenes.empty()) << TablePath();
    // One run of the headless host per key script, dumping every retrace its rows name.
    std::map<std::string, std::vector<Scene*>> runs;
    for (Scene& s : scenes) runs[s.keys].push_back(&s);
    testsupport::TempDir out;
    // Only the screens of this run stay (the reports beside them are their tests' own).
    if (fs::is_directory(QV7_GOLDEN_FAILURES_DIR)) {
        for (const fs::directory_entry& e : fs::directory_iterator(QV7_GOLDEN_FAILURES_DIR))
            if (e.path().extension() == ".png") fs::remove(e.path());
    }
    for (auto& [keys, rows] : runs) {
        std::vector<std::string> argv = headless;
        argv.push_back("--keys");
        argv.push_back(keys);
        for (const Scene* s : rows) {
            argv.push_back("--dump");
            argv.push_back(std::to_string(s->retrace) + ":" + (out / s->name).string());
        }
        testsupport::RunResult r = testsupport::Run(argv, demo);
        ASSERT_EQ(r.status, 0) << keys << ": " << r.err;
        for (Scene* s : rows) {
            const std::string got = Fnv1a64(testsupport::ReadFile(out / s->name));
            if (update) s->hash = got;
            if (got == s->hash) continue;
            ADD_FAILURE() << s->name << " at retrace " << s->retrace << " (" << keys << "): hash "
                          << got << ", want " << s->hash << "; the screen as it is now: "
                          << WriteFailedScreen(out / s->name, s->name);
        }
    }
    if (!update) return;
    std::ofstream table(TablePath());
    table << "# scene\tkeys\tretrace\tFNV-1a 64 of the dump (307,200 pixels + 768 DAC bytes)\n";
    for (const Scene& s : scenes)
        table << s.name << '\t' << s.keys << '\t' << s.retrace << '\t' << s.hash << '\n';
}

}  // namespace golden
