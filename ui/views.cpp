// View settings of the user interface.
#include "ui/views.h"
#include "core/report.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/neighbours.h"
#include "world/neighbours.h"
#include "fleet/lights.h"
#include "world/frame.h"
#include "world/objects.h"
#include "world/slots.h"
#include "core/angles.h"
#include "core/fixed.h"
#include "fleet/groups.h"
#include "fleet/neighbours.h"

i32 View_Distance = 4;
i32 Scene_Camera_Distance = 2048;
i32 Scene_Camera_Heading = 0;
i32 Scene_Camera_Roll = 0;

// The map and scene camera's other values, the followed object and the
// cockpit model.
// The pitch starts level: the camera-relative dust, and with it every
// tuned run, depends on it.
i32 Scene_Camera_Pitch = 0;
i32 Scene_Camera_Position[3] = {0, 0, 0};
i32 Scene_Camera_Target[3] = {0, 0, 0};
i32 Scene_Camera_Range = 0;
u32 Map_Follow_Flag = 0;
u32 Map_Follow_Object = 0;
i32 Cockpit_Object = 0;
i32 Cockpit_Frame = 0;

namespace {

constexpr i32 FAR_ENTRY = DISTANCE_TABLE_ENTRIES - 1;
constexpr i32 LAST_ZOOM = DISTANCE_TABLE_ENTRIES - 2;

i32 saturate(i64 v) { return static_cast<i32>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v); }
i32 clamp_to(i64 v, i32 lo, i32 hi) { return saturate(v < lo ? lo : v > hi ? hi : v); }

// The camera without the report of change_view_coord, for the calls that
// recompute it as part of their own work.
void place_map_camera(i32 mode, i32 a, i32 b) {
  const i32 zoom = Map_Zoom_Index < 0 ? 0 : Map_Zoom_Index > LAST_ZOOM ? LAST_ZOOM : Map_Zoom_Index;
  Scene_Camera_Range = Distance_Table[Overview_Camera_On == 1 ? FAR_ENTRY : zoom];
  if (mode == 0) {
    const i32 r = Scene_Camera_Range;
    const i32 pitch = Scene_Camera_Pitch & (ANGLE_TURN - 1), heading = Scene_Camera_Heading & (ANGLE_TURN - 1);
    const i32 h = mul_2_30(r, Cos_Table[pitch]);
    Scene_Camera_Position[0] = saturate(static_cast<i64>(Scene_Camera_Target[0]) + mul_2_30(h, Sin_Table[heading]));
    Scene_Camera_Position[1] = saturate(static_cast<i64>(Scene_Camera_Target[1]) + mul_2_30(r, Sin_Table[pitch]));
    Scene_Camera_Position[2] = saturate(static_cast<i64>(Scene_Camera_Target[2]) - mul_2_30(h, Cos_Table[heading]));
    return;
  }
  if (mode != 1 && mode != 2) return;
  const i64 x = mode == 1 ? a : static_cast<i64>(Scene_Camera_Position[0]) + a;
  const i64 z = mode == 1 ? b : static_cast<i64>(Scene_Camera_Position[2]) + b;
  const i32 nx = clamp_to(x, Playground_Min[0], Playground_Max[0]);
  const i32 nz = clamp_to(z, Playground_Min[2], Playground_Max[2]);
  const i64 dx = static_cast<i64>(nx) - Scene_Camera_Position[0], dz = static_cast<i64>(nz) - Scene_Camera_Position[2];
  Scene_Camera_Position[0] = nx;
  Scene_Camera_Position[2] = nz;
  Scene_Camera_Target[0] = saturate(Scene_Camera_Target[0] + dx);
  Scene_Camera_Target[2] = saturate(Scene_Camera_Target[2] + dz);
}

}  // namespace

void reset_map_camera() {
  Scene_Camera_Distance = 2048;
  Scene_Camera_Heading = Scene_Camera_Roll = Scene_Camera_Pitch = 0;
  for (i32 k = 0; k < 3; ++k) Scene_Camera_Position[k] = Scene_Camera_Target[k] = 0;
  Scene_Camera_Range = 0;
  Map_Follow_Flag = Map_Follow_Object = 0;
  Map_Zoom_Index = 998;
  Overview_Camera_On = 0;
}

// The callers' tests watch these calls, so each reports itself.
void change_view_coord(i32 mode, i32 a, i32 b) {
  report_service("change_view_coord", {mode, a, b});
  place_map_camera(mode, a, b);
}

void set_far_camera_distance(i32 distance) {
  report_service("set_far_camera_distance", {distance});
  Distance_Table[FAR_ENTRY] = distance;
  place_map_camera(0, 0, 0);
}

void set_map_zoom_for_distance(i32 distance) {
  report_service("set_map_zoom_for_distance", {distance});
  if (Overview_Camera_On == 1) set_overview_camera(0);
  i32 zoom = LAST_ZOOM;
  for (i32 k = 0; k <= LAST_ZOOM; ++k)
    if (Distance_Table[k] > distance) {
      zoom = k;
      break;
    }
  Map_Zoom_Index = zoom;
  place_map_camera(0, 0, 0);
}

void centre_map_on_object(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  if (Scene_Camera_Range < MAP_CENTRE_RANGE_MIN || Scene_Camera_Range > MAP_CENTRE_RANGE_MAX)
    set_map_zoom_for_distance(clamp_to(Scene_Camera_Range, MAP_CENTRE_RANGE_MIN, MAP_CENTRE_RANGE_MAX));
  for (i32 k = 0; k < 3; ++k) Scene_Camera_Target[k] = Object_Position[object][k];
  place_map_camera(0, 0, 0);
}

// The player's ship shows itself with its lights and thrusters only in the
// outside views; from the cockpit the camera sits inside its hull.
void show_player_ship_parts(u32 shown) {
  Show_Player_Ship = shown;
  u32 p = Player_Object;
  if (p < 2 || p >= Nof_Universe_Object || p >= static_cast<u32>(MAX_OBJECTS)) return;
  i32 ship = static_cast<i32>(p);
  remove_unit_lights_of(ship);
  remove_unit_thrusters_of(ship);
  if (shown == 1) {
    add_unit_lights(ship);
    add_unit_thrusters(ship);
  }
}
