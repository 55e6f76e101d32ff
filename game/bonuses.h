// Pick-ups and their bonuses, fleet credits, the UNIT GATE respawn, and the
// services of the teleporter, the gate jammer and the energy stealer.
#pragma once
#include "core/types.h"

// The object type of the gate where a fleet's new units appear.
constexpr i32 UNIT_GATE = 135;
extern i32 Last_Unit_Gate;

void pick_up_bonus(i32 unit, i32 pickup);
void collect_pickup(i32 unit, i32 pickup);
void apply_bonus(i32 unit, i32 type);
// 1 when the two objects' fleets are of one side (race / 2 equal).
i32 is_same_side(i32 a, i32 b);
// Credits stay within 0 (unless unlimited) .. MAX_CREDITS.
constexpr i32 MAX_CREDITS = 999999;
void add_credits(i32 fleet, i32 amount);
void respawn_at_unit_gate(i32 unit);

// Energy into the fleet's two pools, the overflow into credits; kind is the
// object type it came from.
void store_mined_energy(i32 fleet, i32 amount, i32 kind);
void refill_weapon_supply(i32 fleet, i32 kind);
// The service passes of the LOCAL TELEPORTER, ANTI TELEPORT and TELEPORT
// STEALER.
void mine_energy_source(i32 object);
void jam_enemy_gates(i32 object);
void drain_enemy_energy(i32 object);
