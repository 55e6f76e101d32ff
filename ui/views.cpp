// View settings of the user interface.
#include "ui/views.h"
#include "core/report.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/messages.h"
#include "platform/neighbours.h"
#include "world/neighbours.h"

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
