// Windows' heap takes blocks of about a megabyte and more from the system one by one and gives
// each back when it is freed; the smaller ones are reused by the next run, which asks for the
// same: nothing to set.
#include "hosts/core/large_blocks.h"

namespace core {

void GiveLargeBlocksBack() {}

}  // namespace core
