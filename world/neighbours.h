// What the 3D world calls in the subsystems above it (game, fleet, ui,
// sound, net). Those folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- game
extern u32 Frame_No;
// The object belongs to no fleet task.
void clear_task_slot(i32 object);

// ---------------------------------------------------------------- ui
extern i32 Joystick_Range;
extern i32 Language;   // 0 English, 1 French
