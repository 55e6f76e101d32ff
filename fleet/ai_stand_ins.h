// TEMPORARY, delete at the merge of the orders branch: the calls of the
// fleet AI into the team orders, declared as that module defines them.
#pragma once
#include "core/types.h"
#include "game/fleetrec.h"

void order_unit_attack(i32 target, i32 unit);
void order_task_attack(Fleet_Task *task, i32 target);
void order_task_go_to(Fleet_Task *task, const i32 *point);
