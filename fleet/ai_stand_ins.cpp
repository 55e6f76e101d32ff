// TEMPORARY, delete at the merge of the units and orders branches: the
// least of the buying, race-table and team-order calls the fleet AI makes.
#include "fleet/ai_stand_ins.h"

#include "fleet/fleet_ai.h"
#include "fleet/units.h"
#include "game/ai.h"
#include "game/freespot.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "graphics/messages.h"
#include "world/objects.h"

u32 Race_Unit_Type_By_Object_Type[NOF_RACES][NOF_OBJECT_TYPES];
u32 Race_Unit_Slot_By_Object_Type[NOF_RACES][NOF_OBJECT_TYPES];

// No production queue yet: nothing is paid and nothing is queued.
void buy_unit(i32, i32) { log_placeholder_once("buy_unit"); }

void set_upgrade_level(i32 fleet, i32 upgrade, i32 level) {
  log_placeholder_once("set_upgrade_level");
  if (fleet < 0 || fleet >= NOF_FLEETS || upgrade < 0 || upgrade >= NOF_UPGRADES) return;
  Fleet[fleet].Upgrade_Done[upgrade][0] = static_cast<u32>(level);
  u32 levels[NOF_UPGRADES];
  for (i32 u = 0; u < NOF_UPGRADES; ++u) levels[u] = Fleet[fleet].Upgrade_Done[u][0];
  compute_unit_costs(levels, Fleet[fleet].Unit_Cost);
}

i32 unit_slot_available(i32 fleet, i32 slot) {
  log_placeholder_once("unit_slot_available");
  if (fleet < 0 || fleet >= NOF_FLEETS || slot < 0 || slot >= NOF_FLEET_SLOTS) return 0;
  const u32 limit = Fleet[fleet].Build_Limit[slot];
  return limit != 0 && Pilot_Level >= limit ? 1 : 0;
}

void order_unit_attack(i32 target, i32 unit) {
  log_placeholder_once("order_unit_attack");
  if (!is_universe_object(unit)) return;
  set_target(unit, target, 1);
  set_strategy(unit, 0);
  choose_attack_strategy(unit);
}

void order_task_attack(Fleet_Task *task, i32 target) {
  log_placeholder_once("order_task_attack");
  for (i32 k = 0; task && k < task->Nof_Unit && k < MAX_TASK_UNITS; ++k)
    order_unit_attack(target, static_cast<i32>(task->Unit[k]));
}

void order_task_go_to(Fleet_Task *task, const i32 *point) {
  log_placeholder_once("order_task_go_to");
  for (i32 k = 0; task && k < task->Nof_Unit && k < MAX_TASK_UNITS; ++k) {
    const i32 u = static_cast<i32>(task->Unit[k]);
    if (!is_universe_object(u)) continue;
    find_free_spot(point, Object_Destination[u], u);
    set_target(u, 0, 1);
    set_strategy(u, 29);
  }
}
