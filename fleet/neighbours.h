// What the fleets call in the subsystems above them (ui, sound, net). Those
// folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- ui
// One key of the map views; 1 when it was taken.
i32 handle_map_key(i32 key);
// Gives the ship its weapons from the pilot's loadout.
void load_ship_weapon(i32 object);
