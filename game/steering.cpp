// Steering results shared as scratch values, read right after the call
// that wrote them.
#include "world/neighbours.h"

i32 Yaw_Offset = 0;
i32 Pitch_Offset = 0;
