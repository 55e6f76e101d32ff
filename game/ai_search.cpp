// The cheap target search, the holding unit's step, the shared firing test
// and the playground test.
#include "core/angles.h"
#include "game/ai.h"
#include "game/hits.h"
#include "game/orders.h"
#include "game/gameloop.h"
#include "game/explosions.h"
#include "game/weapons.h"
#include "game/fleetrec.h"
#include "game/shipmodule.h"
#include "game/steering.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"

namespace {

constexpr i32 SEARCHES_PER_WINDOW = 15;
constexpr i64 SEARCH_SPACING = 182;   // a search needs an older strategy than this
constexpr u8 CLASS_CANNON = 8;

bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
i32 now() { return (i32)Game_Time.load(std::memory_order_relaxed); }
// The count is capped at the table size, so a loop up to it cannot index past the object tables.
u32 universe_end() { return Nof_Universe_Object > (u32)MAX_OBJECTS ? (u32)MAX_OBJECTS : Nof_Universe_Object; }

// Cannons and turrets turn only within their FIRING_ANGLES windows.
bool turret_may_fire(i32 object) {
  const i32 *w = Object_Firing_Angles[object];
  // Entries 2 and 3 bound the yaw, 0 and 1 the pitch; both windows must hold.
  return in_angle_window(Object_Yaw[object], w[2], w[3]) && in_angle_window(Object_Pitch[object], w[0], w[1]);
}

}  // namespace

i32 in_angle_window(i32 a, i32 lo, i32 hi) {
  // With lo below hi the window is a plain range. Otherwise it runs through zero: from 15000 to
  // 1000, 16000 passes and 8000 fails. With lo equal to hi every angle passes.
  if (lo < hi) return (a >= lo && a <= hi) ? 1 : 0;
  return (a >= lo || a <= hi) ? 1 : 0;
}

i32 aim_within_firing_cone(i32 object) {
  if (!in_table(object)) return 0;
  i32 c = Object_Firing_Cone[object];
  // A small error to the other side shows up just under a full turn, hence the two ends. With a
  // cone of 500, offsets of 200 and ANGLE_TURN - 200 pass and 600 fails.
  bool pitch = Pitch_Offset <= c || Pitch_Offset >= ANGLE_TURN - c;
  bool yaw = Yaw_Offset <= c || Yaw_Offset >= ANGLE_TURN - c;
  return (pitch && yaw) ? 1 : 0;
}

void search_target(i32 object) {
  if (!in_table(object)) return;
  if (Nof_Target_Search >= SEARCHES_PER_WINDOW) return;
  if ((i64)now() - Object_Strategy_Time[object] <= SEARCH_SPACING) return;
  // Stamped before the scan, so a search that finds nothing has to wait out the spacing as well.
  Object_Strategy_Time[object] = now();
  ++Nof_Target_Search;
  u8 fleet = Object_Fleet_No[object];
  for (u32 i = First_System_Object; i < universe_end(); ++i) {
    // A race ship is everyone's enemy, its own fleet's too: never its own target.
    if ((i32)i == object) continue;
    if (Object_Active[i] != 1 || Object_Targetable[i] != 1) continue;
    if (!is_enemy(fleet, (i32)i) || !target_in_range(object, (i32)i)) continue;
    // The first match in index order is taken, not the nearest one.
    set_target(object, (i32)i, 1);
    return;
  }
}

void attack_target(i32 object) {
  if (!in_table(object)) return;
  Object_Desired_Speed[object] = 0;
  if (Object_Target[object] == 0) {
    // A target found here is not fired at before a later call; with none found the pitch levels
    // out.
    search_target(object);
    if (Object_Target[object] == 0) Object_Desired_Pitch[object] = 0;
    return;
  }
  if (target_in_range(object, Object_Target[object])) {
    Object_Desired_Pitch[object] = Point_Pitch;
    Object_Desired_Yaw[object] = Point_Yaw;
    if (Ai_Shot_Budget > 0 && aim_within_firing_cone(object)) {
      if (Object_Class[object] != CLASS_CANNON || turret_may_fire(object)) fire_if_ready(object);
    }
    return;
  }
  // Out of range, a unit in combat mode 1 or one without a top speed drops the target instead of
  // following it.
  if (get_combat_mode(object) == 1 || Object_Max_Speed[object] == 0) set_target(object, 0, 1);
  else set_strategy(object, STRATEGY_CHASE);
}

void fire_when_aimed(i32 object) {
  if (!in_table(object)) return;
  if (Ai_Shot_Budget > 0 && target_in_range(object, Object_Target[object]) && aim_within_firing_cone(object))
    fire_if_ready(object);
}

i32 object_outside_playground(i32 object) {
  if (!in_table(object)) return 0;
  return outside_playground(Object_Position[object]);
}
