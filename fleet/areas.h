// The strategic areas of each fleet: spheres around the places that matter
// (gates, energy sources, mission objectives, or every attackable object on
// a map without them), with what stands in them.
#pragma once
#include "core/types.h"
#include "fleet/universe.h"

constexpr u32 AREA_ENEMIES = 1;    // A: enemy objects present
constexpr u32 AREA_ALLIES = 2;     // P: allied objects present
constexpr u32 AREA_RESOURCE = 4;   // R: seeded by a gate or an energy source
constexpr i32 AREA_RADIUS = 50000; // inside: strictly below

constexpr i32 ENERGY_SOURCE_TYPE = 39;
constexpr i32 LOCAL_TELEPORTER_TYPE = 138;

// approx_length3 of b - a, each difference saturated to 32 bits.
i32 point_gap(const i32 *a, const i32 *b);

void build_all_fleet_areas();
void build_fleet_areas(i32 fleet);
void mark_area_teleporters();
void count_area_units(i32 fleet);
// Per area (NOF_AREAS entries), whether count_area_units counts the object
// among the fleet's own units near it; all false for one it does not count.
void own_unit_areas(i32 fleet, i32 object, bool *near);
// At the area, counting where the object is going (STRATEGY_GO_TO_POINT) and what
// it is fighting.
i32 object_near_area(i32 object, i32 fleet, i32 area);
// The object's position is inside the area.
i32 object_in_area(i32 object, i32 fleet, i32 area);
// One and a half times one more than the enemies, rounded down.
i32 defenders_needed(i32 enemies);
// 0 .. Fleet.Nof_Area - 1 of a valid fleet.
bool is_fleet_area(i32 fleet, i32 area);
