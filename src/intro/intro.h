// The intro phase: title picture and the looping animation, until a key.
#pragma once

namespace qv7 {

void PlayIntro();
void AllocFrames();
void FreeFrames();
void ShowFrame(int index);

}  // namespace qv7
