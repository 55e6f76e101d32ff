// What the 3D world calls in the subsystems above it (game, fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- game
extern u32 Frame_No;
// Steering results: a direction relative to a heading, 0..16383.
extern i32 Yaw_Offset, Pitch_Offset;
// The camera placement's two working matrices (2.30, row-major).
extern i32 Camera_Work_Matrix[2][9];
// The object belongs to no fleet task.
void clear_task_slot(i32 object);

// ---------------------------------------------------------------- ui
extern i32 Joystick_Range;
extern i32 View_Distance;   // distance factor of the external views, 2..70
extern i32 Language;   // 0 English, 1 French

// ---- fleet
// Unit definitions from the units file; the world's lighting and game-start
// set-up read these two.
extern f32 Structure_Energy_Factor;
extern i32 (&Unit_Light_Limit)[47][2];
void load_unit_definitions(i32 reload);
void reset_unit_scale_factors();
// The order pointers and the race, unit, weapon and extra icons.
void load_pointer_and_icon_images();
