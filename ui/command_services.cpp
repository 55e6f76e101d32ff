// The dialog call the command screens make, until the dialog system that
// owns it is built, and the pilot's scroll speeds.
#include "core/report.h"
#include "fleet/neighbours.h"
#include "graphics/messages.h"
#include "ui/pilot.h"

u32 &Pilot_Map_Scroll_Speed_X = Pilot.Map_Scroll_Speed_X;
u32 &Pilot_Map_Scroll_Speed_Y = Pilot.Map_Scroll_Speed_Y;

void close_dialog() {
  log_placeholder_once("close_dialog");
  report_service("close_dialog");
}
