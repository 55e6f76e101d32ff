// The standing tasks of a computer fleet (teleporters, production,
// upgrades, defence, guard, spreading the free units), the assignment of
// units to a task, and the searches and counters they share with the
// offensive planner.
#pragma once
#include "core/types.h"

// The object the type scan (first_/next_fleet_object_of_type) has reached.
extern i32 Type_Scan_Object;

void run_task_place_units(i32 fleet);
void run_task_production(i32 fleet);
void run_task_upgrade(i32 fleet);
void run_task_defend(i32 fleet, i32 place);
void run_task_guard(i32 fleet, i32 place);
void run_task_spread(i32 fleet, i32 place);

// Idle candidates sent to free spots near the point (STRATEGY_GO_TO_POINT), from
// four sources in order; the number taken.
i32 add_units_to_task(const i32 *point, i32 fleet, i32 place, i32 count);
// Candidates already at the area join without new orders; the number taken.
i32 take_units_at_area(i32 area, i32 fleet, i32 place, i32 count);

// The next active object of the type and fleet, Nof_Universe_Object when
// there is none.
i32 first_fleet_object_of_type(i32 fleet, i32 type);
i32 next_fleet_object_of_type(i32 fleet, i32 type);
// -1 when none.
i32 nearest_enemy_to_point(const i32 *point, i32 fleet);
i32 nearest_attacker_of(i32 object);
i32 weakest_fixed_unit_in_area(i32 fleet, i32 area);

i32 count_combat_units(i32 fleet);
i32 count_root_combat_units(i32 fleet);
i32 count_engaged_units(i32 fleet);
i32 count_hostile_units(i32 fleet);
// Credits left of the fleet and its active allies.
i32 allied_credits(i32 fleet);

// The slot of the fleet's race whose template is a LOCAL TELEPORTER, -1
// when the race has none.
i32 teleporter_slot(i32 fleet);
