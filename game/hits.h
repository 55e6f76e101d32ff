// Weapon hits and energy changes, the reaction to a hit, and the range
// helpers the AI and the weapons share.
#pragma once
#include "core/types.h"

// When the player was last warned of low energy.
extern i32 Last_Low_Energy_Warning_Time;
// The unit after which the map's Space key looks for the next own unit;
// a fleet alert puts it just before the unit it is about, so that the next
// Space centres on that unit.
extern i32 Last_Cycled_Unit;

// Every gain or loss of energy: field effects, station protection, gate
// credits; energy stays within 0..maximum. Only for objects this machine
// runs.
void change_energy(i32 object, i32 amount);
// The target struck by the striker, credited to the attacker.
void weapon_hit(i32 attacker, i32 target, i32 striker);
// What a computer-run unit does after a hit that left it alive.
void react_to_hit(i32 attacker, i32 unit);
// An electric detonator becomes its arc. Returns the object.
i32 start_electric_arc(i32 object);

// Distance between the two centres less both radii, at least 0.
i32 unit_gap(i32 a, i32 b);
// 1 when the gap to the target is below the object's range.
i32 target_in_range(i32 object, i32 target);
// The range and a margin of 2000.
i32 range_with_margin(i32 object);
