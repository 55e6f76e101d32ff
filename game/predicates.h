// What an object is, asked by every part that chooses, counts or hurts
// objects; and the mission logic module's start and end hooks.
#pragma once
#include "core/types.h"

// Class 6, 7 or 8, or a LOCAL TELEPORTER.
i32 is_unit(i32 object);
// A unit with a cruise speed of at least 1.
i32 is_mobile_unit(i32 object);
// A unit that is not a part of another.
i32 is_root_unit(i32 object);
// Class 6 or 7.
i32 is_ship(i32 object);
// a's fleet counts b's fleet as not allied (flag exactly 0).
i32 are_not_allied(i32 a, i32 b);
// Allied in f's row (flag exactly 1), attackable, not a RACE SHIP.
i32 is_allied_unit(i32 fleet, i32 object);
// A mission's object to save, or a base, cannon, generator, shield module,
// station or local teleporter.
i32 is_special_object(i32 object);
// A RACE SHIP always; else not allied in f's row and attackable.
i32 is_enemy(i32 fleet, i32 object);
// What the player's target keys may pick from viewer v.
i32 is_selectable_target(i32 viewer, i32 object);
// What an automatic choice may attack.
i32 can_attack_target(i32 attacker, i32 object);

void release_mission_logic();
