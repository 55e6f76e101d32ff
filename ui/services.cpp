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

// Until the menus define their colour scheme the normal pair is the
// default text pair.
void set_normal_text_colors() {
  log_placeholder_once("set_normal_text_colors");
  set_default_colors();
}

void init_dialog_system() { log_placeholder_once("init_dialog_system"); }

void end_dialog_system() {}

// No pilot record yet: no control device is chosen until one sets it.
// Called on the timer thread, so it logs nothing.
std::atomic<i32> Pilot_Control_Device{0};
i32 pilot_control_device() { return Pilot_Control_Device.load(std::memory_order_relaxed); }

// The dialog colour pairs are not defined yet.
void set_menu_colors() { log_placeholder_once("set_menu_colors"); }

// The pilot's default until a pilot record sets it.
i32 Object_Textures = 1;

// The dialog system is not built yet: no field is made.
i32 create_field_area(i32, i32, i32, i32, const char *, i32, i32, void *, i32, i32, i32, const char *const *, i32,
                      Field_Show_Function, Field_Function, Field_In_Area_Function, i32) {
  log_placeholder_once("create_field_area");
  return -1;
}

// The interface colours and the options come with the menus and the
// cockpit: nothing is set up yet.

void init_interface_colors() { log_placeholder_once("init_interface_colors"); }




// ---- the cockpit, the views and the menus of a running mission, not built
// yet: nothing is drawn, and the menus make no choice.
// No view layouts yet: both view windows (5 for space, 10 for the maps)
// are the whole screen, and nothing else is drawn.
void draw_views(i32) {
  log_placeholder_once("draw_views");
  set_graphic_output_to_screen();
  for (i32 n : {5, 10}) set_window(n, 0, 0, 0, Graphic_Width, Graphic_Height, 0);
  // Views 2..6 look out of the ship, the others at it.
  i32 view = Current_View >= 2 && Current_View <= 11 ? Current_View : 10;
  if (view != 11) show_player_ship_parts(view >= 7 ? 1 : 0);
  // Each view's arrow and cockpit model (shown, frame), the definition
  // read again.
  static const struct {
    i32 arrow, active, frame;
  } cockpit[12] = {{0, 0, 1}, {0, 0, 1}, {0, 1, 2}, {1, 1, 1}, {1, 1, 0}, {0, 0, 1},
                   {0, 0, 1}, {1, 1, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  if (view <= 9) {
    create_direction_arrow(cockpit[view].arrow);
    select_cockpit_model(cockpit[view].active, cockpit[view].frame, 1);
  }
}
// Dimmer text on black: the default pair until the menus' colours exist.
void set_dim_text_colors() {
  log_placeholder_once("set_dim_text_colors");
  set_default_colors();
}
void startup_sequence() { log_placeholder_once("startup_sequence"); }
void end_mission() {
  log_placeholder_once("end_mission");
  MisLogicStg = 10;
  Background_Loop_State = 5;
}
void next_campaign_mission() {
  log_placeholder_once("next_campaign_mission");
  Background_Loop_State = 5;
}
void wait_for_players_menu() { log_placeholder_once("wait_for_players_menu"); }
void compute_mission_results() { log_placeholder_once("compute_mission_results"); }
void show_fleet_results() { log_placeholder_once("show_fleet_results"); }
void show_unit_results() { log_placeholder_once("show_unit_results"); }
void show_player_kill_table() { log_placeholder_once("show_player_kill_table"); }
void menu_transition() { log_placeholder_once("menu_transition"); }
// No result pages: the dialog ends without a choice.
i32 run_result_dialog() {
  log_placeholder_once("run_result_dialog");
  return 0;
}

// ---- what the game calls of the views and the kill bookkeeping
u16 get_object_fleet_color(i32 object) {
  if (is_unit(object) && Object_Fleet_No[object] < NOF_FLEETS) return Fleet[Object_Fleet_No[object]].Color;
  return static_cast<u16>((16u << Red_Shift) | (16u << Green_Shift) | (16u << Blue_Shift));
}

void set_chase_view() {
  log_placeholder_once("set_chase_view");
  Current_View = 8;
}


// The game's message texts are not loaded yet.
const char *game_message(i32) {
  log_placeholder_once("game_message");
  return "";
}


// The menu screen, the help dialog and the leave box come with the menus:
// the game goes on as if the player had closed them at once.
void enter_menu_screen() { log_placeholder_once("enter_menu_screen"); }
void help_dialog() { log_placeholder_once("help_dialog"); }
// Nobody answers the box yet: the player stays in the mission.
i32 confirm_leave_mission() {
  log_placeholder_once("confirm_leave_mission");
  return 0;
}
