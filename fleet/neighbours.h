// What the fleet code calls in the subsystems above it (ui, sound, net).
// Those folders define these; the link closes the loop.
// What the fleets call in the subsystems above them (ui, sound, net). Those
// folders define these; the link closes the loop.
#pragma once
#include "core/types.h"

// ---------------------------------------------------------------- ui
// One key of the map views; 1 when it was taken.
i32 handle_map_key(i32 key);
// Gives the ship its weapons from the pilot's loadout.
void load_ship_weapon(i32 object);

// The pilot record's fields that the fleets read or write (ui/pilot.cpp).
extern u32 &Pilot_Nof_Fleets;
extern u32 &Pilot_Campaign_Race;   // 0..3
extern u32 &Pilot_Fleet_Setting_1;
extern u32 &Pilot_Fleet_Setting_2;
// The playing area from the world's objects (ui/startmission.cpp).
void compute_playground_bounds();
// The cockpit definition of the mission (ui).
void read_cockpit_definition();
