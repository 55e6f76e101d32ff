// Weapon firing: every shot, missile, mine, beam, flare or probe is an
// object of its weapon's pool, switched on at one of the shooter's launch
// points and handed to the strategy that flies it.
#pragma once
#include "core/types.h"

// When an enemy firing at the player was last announced.
extern i32 Last_Fire_Warning_Time;

// Fires the shooter's current weapon from base (a world position) with the
// orientation matrix (2.30).
void fire_weapon(i32 shooter, const i32 *base, const i32 *matrix);
// The player's fire, from the ship's own position and matrix.
void fire_current_weapon(i32 object);
// The computer units' fire, with unlimited ammunition: 1 when it fired.
i32 fire_if_ready(i32 object);
// Launch points that fire at once for the object's current weapon.
i32 get_nof_launch(i32 object);
// A missile is on its way to the player's ship.
void warn_incoming_missile();

// An electric arc's eight jittered arms at the size (96 points only).
void rebuild_electric_arc(i32 object, i32 size);
// One arm of n points from the coordinate first outward along the matrix's
// z axis, each step jittered by up to seven eighths of a step.
void build_arc_arm(i32 first, i32 n, const i32 *matrix, i32 size);
