// The info viewer: the info text in inverse video over the background picture, scrolled by keys.
#pragma once

#include <cstdint>

namespace qv7 {

extern int32_t textSize;  // bytes of text bitmap reserved for the info lines

void ShowInfo();
void ViewTextFile(const char* name);
// Zeroes the viewer's sizes, buffers and scroll, as a fresh process has them.
void ResetInfo();

}  // namespace qv7
