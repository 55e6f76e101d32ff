#include "ui/services.h"

#include <algorithm>

#include "core/report.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "fleet/neighbours.h"
#include "game/neighbours.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "game/predicates.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/display.h"
#include "ui/neighbours.h"
#include "world/neighbours.h"
#include "platform/mouse.h"
#include "ui/pilot.h"
#include "ui/views.h"
#include "ui/cockpit.h"
#include "world/frame.h"
#include "world/objects.h"

i32 Joystick_Range = 0;

// No pilot record yet: no control device is chosen until one sets it.
// Called on the timer thread, so it logs nothing.
std::atomic<i32> Pilot_Control_Device{0};
i32 pilot_control_device() { return Pilot_Control_Device.load(std::memory_order_relaxed); }

// The pilot's default until a pilot record sets it.
i32 Object_Textures = 1;

void compute_mission_results() { log_placeholder_once("compute_mission_results"); }
void show_fleet_results() { log_placeholder_once("show_fleet_results"); }
void show_unit_results() { log_placeholder_once("show_unit_results"); }
void show_player_kill_table() { log_placeholder_once("show_player_kill_table"); }
// No result pages: the dialog ends without a choice.
i32 run_result_dialog() {
  log_placeholder_once("run_result_dialog");
  return 0;
}

// ---- what the game calls of the views and the kill bookkeeping


