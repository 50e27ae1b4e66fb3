#include "platform/platform.h"

namespace platform {

// The Windows stream library has no switch that hands a stream's locking to
// its caller: each call keeps taking the stream's lock, which costs little
// while no other thread contends for it.
void Use_From_One_Thread(Stream*) {}

}  // namespace platform
