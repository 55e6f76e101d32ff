// TEMPORARY, delete at the merge of the units and orders branches: the
// calls of the fleet AI into the buying, race-table and team-order code,
// declared as those modules define them.
#pragma once
#include "core/types.h"
#include "game/fleetrec.h"

void buy_unit(i32 fleet, i32 slot);
void set_upgrade_level(i32 fleet, i32 upgrade, i32 level);
i32 unit_slot_available(i32 fleet, i32 slot);
extern u32 Race_Unit_Type_By_Object_Type[NOF_RACES][NOF_OBJECT_TYPES];
extern u32 Race_Unit_Slot_By_Object_Type[NOF_RACES][NOF_OBJECT_TYPES];

void order_unit_attack(i32 target, i32 unit);
void order_task_attack(Fleet_Task *task, i32 target);
void order_task_go_to(Fleet_Task *task, const i32 *point);
