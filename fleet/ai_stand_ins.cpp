// TEMPORARY, delete at the merge of the orders branch: the least of the
// team-order calls the fleet AI makes.
#include "fleet/ai_stand_ins.h"

#include "fleet/fleet_ai.h"
#include "fleet/units.h"
#include "game/ai.h"
#include "game/freespot.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "graphics/messages.h"
#include "world/objects.h"

void order_unit_attack(i32 target, i32 unit) {
  log_placeholder_once("order_unit_attack");
  // order_task_attack passes its task entries on unchecked, so a number that is no universe object
  // is dropped here.
  if (!is_universe_object(unit)) return;
  set_target(unit, target, 1);
  set_strategy(unit, 0);
  choose_attack_strategy(unit);
}

void order_task_attack(Fleet_Task *task, i32 target) {
  log_placeholder_once("order_task_attack");
  // A null task ends the loop at once, and MAX_TASK_UNITS caps the index whatever Nof_Unit says.
  for (i32 k = 0; task && k < task->Nof_Unit && k < MAX_TASK_UNITS; ++k)
    order_unit_attack(target, static_cast<i32>(task->Unit[k]));
}

void order_task_go_to(Fleet_Task *task, const i32 *point) {
  log_placeholder_once("order_task_go_to");
  for (i32 k = 0; task && k < task->Nof_Unit && k < MAX_TASK_UNITS; ++k) {
    const i32 u = static_cast<i32>(task->Unit[k]);
    if (!is_universe_object(u)) continue;
    // Every unit searches from the same point with its own Object_Destination row, and strategy 29
    // is set only after that call.
    find_free_spot(point, Object_Destination[u], u);
    set_target(u, 0, 1);
    set_strategy(u, 29);
  }
}
