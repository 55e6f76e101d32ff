#include "game/placeholders.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "game/orders.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/trees.h"

namespace {
bool in_table(i32 object) { return object >= 0 && object < MAX_OBJECTS; }
}  // namespace

// ---------------------------------------------------------------- game loop records
Fleet_Record Fleet[NOF_FLEETS];
u32 Player_Fleet = 0;
i32 Playground_Size = 0, Playground_Height = 0;
i32 Ai_Shot_Budget = 0;

// ---------------------------------------------------------------- motion and flight
void close_on_target(i32) { log_placeholder_once("close_on_target"); }
void reset_camera_ring() { log_placeholder_once("reset_camera_ring"); }
void record_target_camera_matrix() { log_placeholder_once("record_target_camera_matrix"); }

// ---------------------------------------------------------------- weapons and hits
i32 fire_if_ready(i32) {
  log_placeholder_once("fire_if_ready");
  return 0;
}

void weapon_hit(i32, i32, i32) { log_placeholder_once("weapon_hit"); }

void change_energy(i32 object, i32 amount) {
  log_placeholder_once("change_energy");
  if (!in_table(object)) return;
  i64 e = (i64)Object_Energy[object] + amount;
  if (e > Object_Max_Energy[object]) e = Object_Max_Energy[object];
  if (e < 0) e = 0;
  Object_Energy[object] = (i32)e;
}

// No explosion yet: the object is switched off.
void explode_object(i32 object) {
  log_placeholder_once("explode_object");
  if (in_table(object)) deactivate_object_tree(object);
}

i32 start_electric_arc(i32 object) {
  log_placeholder_once("start_electric_arc");
  if (!in_table(object)) return object;
  set_strategy(object, 43);
  Object_Scan_Time[object] = (i32)Game_Time.load(std::memory_order_relaxed);
  return object;
}

// The arc's points stay as they are; only its size follows.
void rebuild_electric_arc(i32 object, i32 size) {
  log_placeholder_once("rebuild_electric_arc");
  if (in_table(object) && Object_Nof_Coord[object] == 96) Object_Rayon[object] = size;
}

// ---------------------------------------------------------------- effects and unit life
i32 is_effect_engaged(i32, i32) {
  log_placeholder_once("is_effect_engaged");
  return 0;
}

i32 is_field_child_active(i32, i32) {
  log_placeholder_once("is_field_child_active");
  return 0;
}

// Only the tree is switched off: no statistics, events or explosion yet.
void remove_unit(i32 object) {
  log_placeholder_once("remove_unit");
  if (in_table(object)) deactivate_object_tree(object);
}
