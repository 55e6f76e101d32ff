// The camera, view and dialog calls the command screens make, until the map
// camera, the views and the dialog system that own them are built.
#include "core/report.h"
#include "fleet/neighbours.h"
#include "graphics/messages.h"
#include "ui/pilot.h"

u32 &Pilot_Map_Scroll_Speed_X = Pilot.Map_Scroll_Speed_X;
u32 &Pilot_Map_Scroll_Speed_Y = Pilot.Map_Scroll_Speed_Y;

void rotate_map_camera(i32 pitch, i32 heading) {
  log_placeholder_once("rotate_map_camera");
  report_service("rotate_map_camera", {pitch, heading});
}

void set_overview_camera(i32 on) {
  log_placeholder_once("set_overview_camera");
  report_service("set_overview_camera", {on});
}

void move_view_split(i32 d) {
  log_placeholder_once("move_view_split");
  report_service("move_view_split", {d});
}
