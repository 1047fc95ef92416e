// The info viewer: the info text in inverse video over the background picture, scrolled by keys.
#pragma once

namespace qv7 {

constexpr const char* kInfoName = "qv7_inf.dat";

void ShowInfo();
void ViewTextFile(const char* name);

}  // namespace qv7
