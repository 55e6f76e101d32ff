// State of the camera placement that the game's view code fills each step.
#include "world/neighbours.h"

i32 Camera_Work_Matrix[2][9];
