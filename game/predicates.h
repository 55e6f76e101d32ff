// What an object is and how two sides stand to each other, asked by every
// part that chooses, counts or hurts objects. All of them only read the
// object arrays. Also the mission logic module's end hook.
#pragma once
#include "core/types.h"

// Races 0 and 1 are side 0, races 2 and 3 side 1.
i32 get_side_of_race(i32 race);
// Class 6 or 8.
i32 is_ship_or_cannon(i32 object);
// Class 6, 7 or 8, or a LOCAL TELEPORTER.
i32 is_unit(i32 object);
// A unit that is not a part of another.
i32 is_root_unit(i32 object);
// A unit with a cruise speed of at least 1.
i32 is_mobile_unit(i32 object);
// Class 6 or 7.
i32 is_ship(i32 object);
// The four planets and the moon.
i32 is_planet_type(i32 object);
// a's fleet counts b's fleet as not allied (flag exactly 0).
i32 are_not_allied(i32 a, i32 b);
// Allied in f's row (flag exactly 1), attackable, not a RACE SHIP.
i32 is_allied_unit(i32 fleet, i32 object);
// A mission's object to save, or a base, cannon, generator, shield module,
// station or local teleporter.
i32 is_special_object(i32 object);
i32 is_allied_special_object(i32 fleet, i32 object);
i32 is_enemy_special_object(i32 fleet, i32 object);
// A RACE SHIP always; else not allied in f's row and attackable.
i32 is_enemy(i32 fleet, i32 object);
// What the player's target keys may pick from viewer v.
i32 is_selectable_target(i32 viewer, i32 object);
// What an automatic choice may attack.
i32 can_attack_target(i32 attacker, i32 object);
// The command pointer's marks: a universe object that is an enemy of the
// player's fleet, or a light.
i32 is_enemy_of_player_or_light(i32 object);

void release_mission_logic();
