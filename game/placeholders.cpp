#include "game/placeholders.h"

#include "game/gameloop.h"
#include "graphics/messages.h"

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
