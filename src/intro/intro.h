// The intro phase: title picture and the looping animation, until a key.
#pragma once

#include <cstdint>

#include "format/data_format.h"

namespace qv7 {

extern uint8_t* frames[kFrameCount];  // the animation frames, owned by the intro

void PlayIntro();
void AllocFrames();
void FreeFrames();
void ResetIntro();  // forgets the frames, as a fresh process has none
void ShowFrame(int index);

}  // namespace qv7
