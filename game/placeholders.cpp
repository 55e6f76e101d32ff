#include "game/placeholders.h"

#include "core/angles.h"
#include "core/report.h"
#include "graphics/messages.h"
#include "world/objects.h"

// ---- effects and unit life
void request_effect(i32 object, i32 slot, i32 source, i32 on) {
  log_placeholder_once("request_effect");
  report_service("request_effect", {object, slot, source, on});
}

// ---- motion and flight
i32 Point_Yaw, Point_Pitch;

// The direction's yaw about y (0 along +z) and its climb over the level
// distance; the offsets against the object's heading are left to motion.
void angles_to_point(i32 object, const i32 *point, i32) {
  log_placeholder_once("angles_to_point");
  if (object < 0 || object >= MAX_OBJECTS) return;
  i64 d[3];
  for (i32 k = 0; k < 3; ++k) d[k] = (i64)point[k] - Object_Position[object][k];
  auto cut = [](i64 v) { return static_cast<i32>(v > INT32_MAX ? INT32_MAX : v < -INT32_MAX ? -INT32_MAX : v); };
  Point_Yaw = angle_of_vector(cut(d[0]), cut(d[2]));
  Point_Pitch = angle_of_vector(cut(d[1]), approx_distance_2d(cut(d[0]), cut(d[2])));
}

// ---- AI
void pick_intro_target() { log_placeholder_once("pick_intro_target"); }
