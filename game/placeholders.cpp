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
i32 saturate(i64 v) { return v > INT32_MAX ? INT32_MAX : v < -INT32_MAX ? -INT32_MAX : (i32)v; }
}  // namespace

// ---------------------------------------------------------------- game loop records
Fleet_Record Fleet[NOF_FLEETS];
u32 Player_Fleet = 0;
i32 Playground_Size = 0, Playground_Height = 0;
i32 Ai_Shot_Budget = 0;

// ---------------------------------------------------------------- motion and flight
i32 Point_Yaw = 0, Point_Pitch = 0;
i32 Lead_Yaw_Error = 0, Lead_Pitch_Error = 0;

void special_unit_strategy(i32 object) {
  log_placeholder_once("special_unit_strategy");
  if (!in_table(object)) return;
  switch (Object_Type_No[object]) {
    case 138: set_strategy(object, 30); break;
    case 142: set_strategy(object, 37); break;
    case 148: set_strategy(object, 38); break;
    default: set_strategy(object, 18); break;
  }
}

// The follow-up of each strategy when its target is gone.
void apply_default_no_target_strategy(i32 object) {
  log_placeholder_once("apply_default_no_target_strategy");
  static const u8 follow_up[51] = {0,  1,  2,  3,  4,  5,  6,  0,  8,  0,  0,  0,  0,  0,  0,  0,  16,
                                   17, 18, 19, 20, 21, 22, 0,  24, 25, 0,  27, 28, 29, 30, 31, 0,  33,
                                   34, 0,  36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 0,  47, 0,  49, 50};
  if (!in_table(object) || Object_Strategy[object] > 50) return;
  set_strategy(object, follow_up[Object_Strategy[object]]);
}

void angles_to_point(i32 object, const i32 *point, i32 angles_only) {
  log_placeholder_once("angles_to_point");
  if (!in_table(object)) return;
  i32 d[3];
  for (int k = 0; k < 3; ++k) d[k] = saturate((i64)point[k] - Object_Position[object][k]);
  Point_Yaw = angle_of_vector(-d[0], d[2]);
  Point_Pitch = angle_of_vector(-d[1], approx_distance_2d(d[0], d[2]));
  if (angles_only != 0) return;
  Pitch_Offset = angle_difference(Point_Pitch, Object_Pitch[object]);
  if (Pitch_Offset < 0) Pitch_Offset += ANGLE_TURN;
  Yaw_Offset = angle_difference(Point_Yaw, Object_Yaw[object]);
  if (Yaw_Offset < 0) Yaw_Offset += ANGLE_TURN;
}

// No lead and no aim error yet: straight at the target.
void aim_with_lead(i32 shooter, i32 target, i32) {
  log_placeholder_once("aim_with_lead");
  if (!in_table(shooter) || !in_table(target) || Object_Range[shooter] <= 0) return;
  angles_to_point(shooter, Object_Position[target], 0);
}

// No map camera yet: any view other than the ship's looks along the world axes.
void relative_angles_from_view(i32 view, i32 object) {
  log_placeholder_once("relative_angles_from_view");
  i32 ship = in_table((i32)Player_Object) ? (i32)Player_Object : 0;
  if (!in_table(object)) return;
  for (int k = 0; k < 3; ++k) Work_Vector[k] = saturate((i64)Object_Position[object][k] - Object_Position[ship][k]);
  if (view == 1) rotate_vector(Object_Steer_Matrix[ship]);
  i32 x = saturate((i64)Work_Vector[0] + (Work_Vector[0] >> 2));
  Yaw_Offset = angle_of_vector(saturate(-(i64)x), Work_Vector[2]);
  Pitch_Offset = angle_of_vector(saturate(-(i64)Work_Vector[1]), approx_distance_2d(x, Work_Vector[2]));
}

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
