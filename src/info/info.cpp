// The info viewer.
#include "info/info.h"

namespace qv7 {

void ShowInfo() {}

}  // namespace qv7
