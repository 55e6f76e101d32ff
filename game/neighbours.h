// What the game calls of the folders above it (fleet, ui, sound, net).
// Declared here so the includes run downward; defined in those folders.
#pragma once
#include "core/types.h"

// ---- fleet: unit and weapon tables, as the collision passes read them
// The effect mode of slot 0..9 for unit type 0..46; 0 outside the table.
i32 unit_effect_mode(i32 unit_type, i32 slot);
// Half the reach of the light a hit of this weapon object type casts.
i32 weapon_hit_light_of_type(i32 object_type);
