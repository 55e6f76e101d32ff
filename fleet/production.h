// The fleets' production queues and the building of units into the
// objects their fleets reserved.
#pragma once
#include "core/types.h"

void queue_unit(i32 fleet, i32 slot);
void cancel_queued_unit(i32 fleet, i32 slot);
// 2.30 fraction: 0 nothing queued, 1.0 ready.
i32 production_progress(i32 fleet, i32 slot);
i32 any_unit_ready(i32 fleet);
// The ready slot waiting longest (a later slot wins a tie), one unit taken
// off it; -1 when none is ready.
i32 take_ready_unit(i32 fleet);
// The lowest inactive root of the fleet's reserved runs; -1 none.
i32 find_free_unit_object(i32 fleet);
// Every fleet's counts (units, and per slot, class and type) taken again
// from the units in play: at a mission's start each unit then counts once,
// whether the fleet file, a marker or the scene itself placed it.
void count_all_fleet_units();
void create_unit_from_slot(i32 fleet, i32 slot, i32 object);
// Copies the template's tree into the run at object and dresses it for the
// fleet; 1 when it was built, 0 when the template or the run was refused.
i32 init_new_unit(i32 fleet, i32 object, i32 template_object);
i32 create_unit_now(i32 fleet, i32 slot);
void paint_unit_faces(i32 object, u16 color);
void set_tree_fleet(i32 object, i32 fleet);
void switch_off_field_children(i32 object);
void set_unit_voice(i32 object);
void vary_motor_sound(i32 object);
// The race voice of a unit; the voices are not built yet.
void play_race_voice(i32 race, i32 unit, i32 type, i32 variant, i32 volume);
