// Writing indexed PNG files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "palette.h"

// Writes an 8-bit indexed PNG with all 256 entries of `pal`. Returns false on failure.
bool WriteIndexedPng(const std::string& path, const std::vector<uint8_t>& pixels, int width,
                     int height, const Palette6& pal);
