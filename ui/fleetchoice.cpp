#include "ui/fleetchoice.h"

#include "fleet/command.h"
#include "fleet/fleetdef.h"
#include "fleet/neighbours.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/unit_life.h"
#include "graphics/messages.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "world/neighbours.h"

u32 Fleet_Choice_Page = 0;
u32 Fleet_Choice_Race = 0;
u32 Fleet_Choice_Slot = 0;
i32 Unit_Button_Image[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

void reassign_computer_fleet_colours() {
  for (Fleet_Record &f : Fleet)
    if (f.Active == 1 && f.Contr == 1) f.Color_No = -1;
  for (i32 n = 0; n < NOF_FLEETS; n++)
    if (Fleet[n].Active == 1 && Fleet[n].Contr == 1) assign_fleet_color(n);
}

void apply_fleet_colours() {
  apply_player_fleet_color();
  reassign_computer_fleet_colours();
}

void setup_mission_fleets(i32 mode) {
  if (mode == 1) {
    reserve_race_fleets();
  } else {
    if (Mission_Kind != 1) {
      init_game_fleets();
      Pilot.Nof_Fleets = 4;
    } else {
      char name[64];
      snprintf(name, sizeof name, "%s%ld", mission_path_prefix(), (long)current_mission_no());
      load_fleet_definition(name);
    }
    if (Pilot.Game_Style != 0 && Pilot.Game_Style != 1) {
      for (u32 k = 0; k < Pilot.Nof_Fleets && k < static_cast<u32>(NOF_FLEETS); k++) {
        i32 n = allocate_fleet();
        if (n < 0) break;
        if (n == 0) assign_fleet_to_player(n, static_cast<i32>(Local_Player));
        else Fleet[n].Slot_State = 0;
      }
    }
  }
  for (i32 n = 0; n < NOF_FLEETS; n++) empty_fleet_storage(n);
}

i32 add_network_player_fleet(i32 player) {
  if (player < 0 || player >= NOF_PLAYERS) return 0;
  if (Pilot.Game_Style == 0 && current_mission_type() == 1 && RaceStart == 1) return 0;
  i32 n = allocate_fleet();
  if (n < 0) return 0;
  assign_fleet_to_player(n, player);
  return 1;
}

void select_page_and_close(i32 page) {
  Fleet_Choice_Page = static_cast<u32>(page);
  close_dialog();
}

void select_page(i32 page) {
  Fleet_Choice_Page = static_cast<u32>(page);
  build_fleet_choice_dialog();
}

void select_choice_race(i32 race) {
  Fleet_Choice_Race = race >= 0 && race <= 3 ? static_cast<u32>(race) : 0;
  show_race_units_in_viewers(static_cast<i32>(Fleet_Choice_Race));
  build_fleet_choice_dialog();
}

void select_choice_slot(i32 slot) {
  Fleet_Choice_Slot = slot >= 0 && slot <= 9 ? static_cast<u32>(slot) : 0;
  build_fleet_choice_dialog();
}

// The screens are built on the dialog fields, which are not there yet: no
// field is made.
void build_mission_page() { log_placeholder_once("build_mission_page"); }
void mission_options() { log_placeholder_once("mission_options"); }
void build_fleet_choice_dialog() { log_placeholder_once("build_fleet_choice_dialog"); }
