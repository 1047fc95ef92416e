// The intro phase: title picture and the looping animation, until a key.
#include "intro/intro.h"

namespace qv7 {

void PlayIntro() {}

}  // namespace qv7
