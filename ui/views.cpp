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

i32 View_Distance = 4;
i32 Scene_Camera_Distance = 2048;
i32 Scene_Camera_Heading = 0;
i32 Scene_Camera_Roll = 0;

// The map and scene camera's other values, the followed object and the
// cockpit model: no map view or cockpit sets them yet.
i32 Scene_Camera_Pitch = 0;
i32 Scene_Camera_Position[3] = {0, 0, 0};
i32 Scene_Camera_Target[3] = {0, 0, 0};
i32 Scene_Camera_Range = 0;
u32 Map_Follow_Flag = 0;
u32 Map_Follow_Object = 0;
i32 Cockpit_Object = 0;
i32 Cockpit_Frame = 0;

// No map camera's distance table yet: the camera stays where it is.
void change_view_coord(i32 mode, i32 a, i32 b) {
  log_placeholder_once("change_view_coord");
  report_service("change_view_coord", {mode, a, b});
}
void set_far_camera_distance(i32 distance) {
  log_placeholder_once("set_far_camera_distance");
  report_service("set_far_camera_distance", {distance});
}
void set_map_zoom_for_distance(i32 distance) {
  log_placeholder_once("set_map_zoom_for_distance");
  report_service("set_map_zoom_for_distance", {distance});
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
