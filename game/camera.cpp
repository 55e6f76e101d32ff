// State of the camera placement that the game's view code fills each step.
#include "game/camera.h"

#include "core/fixed.h"
#include "world/neighbours.h"

i32 Camera_Work_Matrix[2][9];

// Until the first frame is drawn the ears are those of the identity camera.
i32 Ear_Vector[3][3] = {
    {-FIXED_ONE_2_30, 0, 0},
    {FIXED_ONE_2_30, 0, 0},
    {0, 0, -FIXED_ONE_2_30},
};
