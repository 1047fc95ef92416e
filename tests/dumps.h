// Screen dumps of the headless host, as the tests read and compare them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

constexpr size_t kPictureBytes = 640 * 480;
constexpr size_t kDacBytes = 768;

const std::string kCredits = "Code&Gfx by VRENK/Qmt\n\rSee ya at Thursday 27th of june...\n\r";

// The file name of the dump at retrace n.
std::string DumpName(int n);

struct Dump {
    std::vector<uint8_t> pixels, dac;
};

Dump ReadDump(const std::filesystem::path& file);

// Names the first differing pixel and how many differ, rather than printing 307,200 bytes.
testing::AssertionResult SamePicture(const std::vector<uint8_t>& got,
                                     const std::vector<uint8_t>& want);

}  // namespace testsupport
