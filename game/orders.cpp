// Order setters the lower subsystems call.
#include "game/orders.h"

#include "game/neighbours.h"
#include "platform/neighbours.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"

namespace {
bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
}  // namespace

i32 set_target(i32 object, i32 target, i32 force) {
  if (!in_table(object)) return 0;
  // Clearing is an ordinary change too: target 0 without force 1 is refused while a forced target
  // stands.
  if (force != 1 && Object_Target[object] != 0 && Object_Forced_Target[object] != 0) return 0;
  Object_Target[object] = target;
  // The forced mark holds the target number itself, so a forced 0 also removes the mark.
  if (force == 1 || target == 0) Object_Forced_Target[object] = (i16)target;
  return 1;
}

i32 set_strategy(i32 object, i32 strategy) {
  if (!in_table(object)) return 1;
  Object_Strategy[object] = (u8)strategy;
  Object_Strategy_Time[object] = (i32)Game_Time.load(std::memory_order_relaxed);
  return 1;
}

void clear_task_slot(i32 object) {
  if (in_table(object)) Object_Task[object] = 16;
}

void restore_map_zoom() {
  if (is_game_screen_active() != 1 || is_space_view_active() != 0) return;
  // The distance goes first, because mode 0 then works out the camera's position from it.
  set_map_zoom_for_distance(Setup[SETUP_MAP_DISTANCE]);
  change_view_coord(0, 0, 0);
}
