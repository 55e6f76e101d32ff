#include "fleet/command.h"

#include "core/report.h"
#include "fleet/fleetdef.h"
#include "fleet/production.h"
#include "game/fleetrec.h"
#include "fleet/groups.h"
#include "fleet/neighbours.h"
#include "game/frame.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/pump.h"
#include "game/gameloop.h"
#include "game/orders.h"
#include "world/objects.h"


// The unit frames come with the command screens.
void draw_unit_frames() { log_placeholder_once("draw_unit_frames"); }
void restore_cursor_position() { log_placeholder_once("restore_cursor_position"); }

i32 Sel_Same_Unit_Slot = 1, Sel_Weapon = -1, Sel_Same_Weapon = 1, Sel_Combat_Mode = -1, Sel_Same_Combat_Mode = 1,
    Sel_Damage = -1, Sel_Same_Damage = 1;

// The command screen's summary of the selection, without its panels.
i32 summarize_selection() {
  log_placeholder_once("summarize_selection");
  Sel_Weapon = Sel_Combat_Mode = Sel_Damage = -1;
  Sel_Same_Unit_Slot = Sel_Same_Weapon = Sel_Same_Combat_Mode = Sel_Same_Damage = 1;
  i32 first = -1, slot = -1;
  for (i32 i = 0; i < Nof_Selected_Unit && i < MAX_SELECTED_UNITS; i++) {
    u32 u = Selected_Unit[i];
    if (u >= static_cast<u32>(MAX_OBJECTS)) continue;
    if (first < 0) {
      first = static_cast<i32>(u);
      slot = Object_Unit_No[u];
      Sel_Weapon = Object_Weapon[u];
      Sel_Combat_Mode = Object_Combat_Mode[u];
      Sel_Damage = Object_Acceptable_Damage[u];
      continue;
    }
    if (Object_Unit_No[u] != slot) Sel_Same_Unit_Slot = 0;
    if (Object_Weapon[u] != Sel_Weapon) Sel_Same_Weapon = 0;
    if (Object_Combat_Mode[u] != Sel_Combat_Mode) Sel_Same_Combat_Mode = 0;
    if (Object_Acceptable_Damage[u] != Sel_Damage) Sel_Same_Damage = 0;
  }
  return slot;
}

// The play styles' status line comes with the command screen.
void draw_player_status_line() { log_placeholder_once("draw_player_status_line"); }

namespace {
// The command screens are not built: a pass clears the screen (the view
// windows leave the panels' part of it undrawn), runs one frame for the
// picture, presents it, and gives waiting keys to the map keys, so that
// Escape leads back to the cockpit.
void play_style_pass() {
  set_graphic_output_to_screen();
  clear_screen();
  game_frame();
  update_screen();
  process_windows();
  for (i32 key = get_key(); key != 0; key = get_key()) handle_map_key(key);
}
}  // namespace

void play_game_command_style() {
  log_placeholder_once("play_game_command_style");
  play_style_pass();
}

void play_game_binocular_style() {
  log_placeholder_once("play_game_binocular_style");
  play_style_pass();
}

// Ctrl+A of the map keys selects nothing until the command screen exists.
void select_all_ships() { log_placeholder_once("select_all_ships"); }

// The unit buttons of the command screen come with its dialogs, which say
// which mouse button pressed them: nothing is bought or sold without one.
void buy_or_refund_unit(i32) { log_placeholder_once("buy_or_refund_unit"); }

void apply_player_fleet_color() {
  if (Player_Fleet >= static_cast<u32>(NOF_FLEETS)) return;
  Fleet_Record &f = Fleet[Player_Fleet];
  const u32 colour = Pilot_Fleet_Color < static_cast<u32>(NOF_FLEET_COLORS) ? Pilot_Fleet_Color : 0;
  f.Color_No = static_cast<i32>(colour);
  f.Color = Fleet_Color_Table[colour];
  Player_Race = f.Race;
  if (f.Race >= static_cast<u32>(NOF_RACES)) return;
  for (u32 o : Fleet_Template[f.Race].Unit_Object_No)
    if (o >= 2 && o < Nof_Universe_Object) paint_unit_faces(static_cast<i32>(o), f.Color);
}

// The object viewers come with the command screens.
void show_race_units_in_viewers(i32 race) {
  log_placeholder_once("show_race_units_in_viewers");
  report_service("show_race_units_in_viewers", {race});
}

// The player table comes with the command screens.
void build_player_table_panel(i32 mode) {
  log_placeholder_once("build_player_table_panel");
  report_service("build_player_table_panel", {mode});
}
