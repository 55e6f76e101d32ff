// The offensive planner of a computer fleet and its short-lived attack and
// raid tasks: gather at a rally point, then strike.
#pragma once
#include "core/types.h"
#include "game/fleetrec.h"

constexpr i32 RALLY_REACH = 50000;   // gathered: every unit at most this far

void run_task_offensive(i32 fleet, i32 place);
void run_task_attack(i32 fleet, i32 place);
void run_task_raid(i32 fleet, i32 place);

// The task's unit with the lowest cruise speed (the first of equals), -1
// for an empty task.
i32 find_slowest_unit(const Fleet_Task &task);
// An area with flag P (allied) or A (enemy) from a random start, -1 none.
i32 random_allied_area(i32 fleet);
i32 random_enemy_area(i32 fleet);
// Enemy areas by the randomised nearest rule, -1 none.
i32 nearest_enemy_area(const i32 *point, i32 fleet);
i32 weakest_enemy_area(const i32 *point, i32 fleet);
// The object inside the area nearest to the unit that the unit can attack,
// of any class but excluded_class (11 excludes none); 0 none.
i32 nearest_target_at_area(i32 fleet, i32 area, i32 unit, i32 excluded_class);
// -1 none.
i32 nearest_enemy_special_object(const i32 *point, i32 fleet);
