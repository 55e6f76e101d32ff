// What an object is, asked by every part that chooses, counts or hurts
// objects; and the mission logic module's start and end hooks.
#pragma once
#include "core/types.h"

// Class 6, 7 or 8, or a LOCAL TELEPORTER.
i32 is_unit(i32 object);
// A unit with a cruise speed of at least 1.
i32 is_mobile_unit(i32 object);

void release_mission_logic();
