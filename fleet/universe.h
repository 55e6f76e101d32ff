// The universe of a mission: every object, coordinate, face and waypoint
// that its fleets, gates, generators and the map grid will ever need,
// reserved behind the world's objects when the mission is set up.
#pragma once
#include "core/types.h"

constexpr i32 UNIT_GATE_TYPE = 135;
constexpr i32 AMMO_GATE_TYPE = 136;
constexpr i32 ENERGY_GATE_TYPE = 137;

// 1 reserved, 0 refused (reported, nothing changed).
i32 reserve_object_resources(i32 fleet, i32 first, i32 objects, i32 coords, i32 faces, i32 waypoints);
void reserve_fleet_resources();
void create_fleet_gate(i32 fleet, i32 source_fleet, i32 gate_type, const i32 *position);
void create_units_from_universe();
void reserve_temporary_objects();
void build_map_grid(i32 half_size, i32 squares);
// Races and names of the computer fleets, the local player's fleet and race.
void prepare_fleet_names();
// The fleets, gates and units of the loaded world, in the mission order.
void set_up_universe();
// The playground's box as the universe's set-up left it.
extern i32 Start_Playground_Min[3];
extern i32 Start_Playground_Max[3];
