// Units entering and leaving play: fleet upgrades, activation at the gate,
// removal with the fleet's counts, targets and the player's view kept right.
#pragma once
#include "core/types.h"

// Weapon values from the unit type's tables, raised by the fleet's upgrades.
void upgrade_unit(i32 object);
// The unit's slot, class and type counts of its fleet rise by one.
void count_unit_in(i32 object);
// Switches the unit and its parts on (not its shield and field children)
// and prepares it for play.
void activate_unit(i32 object);
// Switches the unit and its parts off and settles what depended on it.
void remove_unit(i32 object);
// Every local unit whose energy has run out leaves play with an explosion.
void remove_destroyed_local_units();
// The fleet's weapon supply and both energy pools emptied; capacities stay.
void empty_fleet_storage(i32 fleet);
