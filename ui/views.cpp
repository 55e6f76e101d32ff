// View settings of the user interface.
#include "platform/neighbours.h"
#include "world/neighbours.h"

i32 View_Distance = 4;
i32 Scene_Camera_Distance = 2048;
i32 Scene_Camera_Heading = 0;
i32 Scene_Camera_Roll = 0;
