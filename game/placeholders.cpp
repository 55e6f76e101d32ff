#include "game/placeholders.h"

#include "core/angles.h"
#include "core/report.h"
#include "core/objtypes.h"
#include "core/report.h"
#include "game/fleetrec.h"
#include "graphics/messages.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "game/gameloop.h"
#include "game/neighbours.h"

// ---------------------------------------------------------------- motion and flight
// No camera placement yet: the camera stays where it was.
void make_a_copy(i32) { log_placeholder_once("make_a_copy"); }

void fly_player_ship() { log_placeholder_once("fly_player_ship"); }

void record_own_camera_matrix() { log_placeholder_once("record_own_camera_matrix"); }

void record_target_camera_matrix() { log_placeholder_once("record_target_camera_matrix"); }

void reset_player_ship() { log_placeholder_once("reset_player_ship"); }

// ---------------------------------------------------------------- weapons and hits

// ---------------------------------------------------------------- AI
i32 get_combat_mode(i32 object) {
  log_placeholder_once("get_combat_mode");
  if (object < 0 || object >= MAX_OBJECTS) return 1;
  return Object_Combat_Mode[object] != 0 ? Object_Combat_Mode[object] : random_between(1, 3);
}

i32 is_fighter_type(i32 object) {
  log_placeholder_once("is_fighter_type");
  if (object < 0 || object >= MAX_OBJECTS) return 0;
  return Object_Type_No[object] == 151 || Object_Type_No[object] == 152 ? 1 : 0;
}

// No fleet defence yet: nobody is sent.
void send_idle_defender(i32 fleet, i32 attacker) {
  log_placeholder_once("send_idle_defender");
  report_service("send_idle_defender", {fleet, attacker});
}
void execute_strategy(i32) { log_placeholder_once("execute_strategy"); }

// No strategy table yet: the object keeps the strategy it has.
void set_default_strategy(i32) { log_placeholder_once("set_default_strategy"); }

void update_special_objects() { log_placeholder_once("update_special_objects"); }

void pick_intro_target() { log_placeholder_once("pick_intro_target"); }

void select_nearest_target() { log_placeholder_once("select_nearest_target"); }

// Never outside.
i32 object_outside_playground(i32) {
  log_placeholder_once("object_outside_playground");
  return 0;
}

void set_default_strategy_by_type(i32) { log_placeholder_once("set_default_strategy_by_type"); }

// ---------------------------------------------------------------- missions
void init_mission_logic() { log_placeholder_once("init_mission_logic"); }

// No mission logic yet: the stage stays where the start left it.
void update_mission() { log_placeholder_once("update_mission"); }

void start_mission_script() {
  log_placeholder_once("start_mission_script");
  MisLogicStg = 0;
  Race_Time_Taken = 0;
  Mission_Result = 0;
}

void freeze_race_time() { log_placeholder_once("freeze_race_time"); }

void tick_lap_clock() { log_placeholder_once("tick_lap_clock"); }
