/*
 * Holds the state that the main loop and the mission code share, and takes the program through
 * start-up and shut-down. Start-up comes in stages: base systems and language, then the game
 * modules, fleets, pilot and world, then the background tasks and the timer. The long middle stage
 * pumps messages at checkpoints and breaks off when a quit is pending. Its functions return no
 * status, so a caller learns of a quit from Quit_Flag alone. Two small predicates read the mission
 * stage and one tests a point against the playground limits.
 */
#include "game/gameloop.h"

#include <cstdio>
#include <cstring>

#include "game/collisions.h"
#include "game/fleetrec.h"
#include "game/neighbours.h"
#include "game/missions.h"
#include "game/predicates.h"
#include "game/shipmodule.h"
#include "graphics/images.h"
#include "graphics/messages.h"
#include "graphics/update.h"
#include "platform/pump.h"
#include "platform/startup.h"
#include "platform/timer.h"
#include "world/flares.h"
#include "world/slots.h"
#include "world/stars.h"
#include "world/worldload.h"

u32 Program_Is_Game = 0;
char Default_Pointer_Name[16] = "";
u32 Redraw_All = 0;
std::atomic<i32> Background_Loop_State{0};
std::atomic<i32> Fire_Counter{0};
u32 Frame_No = 0;

i32 View_Logic = 0;
i32 Story_Flag = 0;
i32 Story_Step = 0;
i32 Story_Ship = 0;
i32 Hud_Message = 0;
i32 Paused = 0;
i32 MisLogicStg = 0;
i32 GamLogic = 0;
i32 RaceStart = 0;
i32 Last_Weapon_Change_Time = 0;
i32 Match_Target_Speed = 0;
i32 Mission_Minutes = 0;
i32 Mission_Seconds_Count = 0;
i32 Lap_Clock_Minutes = 0;
i32 Lap_Clock_Seconds = 0;
i32 Ai_Random_Time = 0;
i32 Ai_Random_Interval = 0;
i32 Ai_Random_Tick = 0;
i32 Ai_Step = 0;
i32 Target_Search_Time = 0;
i32 Nof_Target_Search = 0;
i32 Simulation_Started = 0;
u32 Player_Object = 0;
i32 Show_Target_Brackets = 0;
i32 Show_Target_Info = 0;
i32 Mission_Result = 0;
i32 Race_Time_Taken = 0;
i32 Race_Time_Minutes = 0;
i32 Race_Time_Seconds = 0;
i32 Player_Pitch_Rate = 0, Player_Roll_Rate = 0, Player_Yaw_Rate = 0;
i32 Pitch_Input = 0, Roll_Input = 0, Yaw_Input = 0;
i32 Camera_Steer_Ring[CAMERA_RING_SIZE][9];
i32 Camera_Matrix_Ring[CAMERA_RING_SIZE][9];
i32 Camera_Ring_Length = 0;
i32 Camera_Ring_Read = 0;
i32 Camera_Ring_Write = 0;
i32 Current_View = 0;
i32 Ai_Shot_Budget = 0;
i32 Mission_Over = 0;
u32 Mission_Over_Time = 0;
i32 Battle_Kill_Count = 0;
i32 Net_Game_State = 0;
u32 Player_Fleet = 0;
u32 Player_Race = 0;
u32 Seconds_Since_Start = 0;
u32 Last_Second_Time = 0;
u32 Nof_Attack_Zone = 0;
u32 Pending_Animation_Steps = 0;
i32 Stored_Target[5];
u32 Nearest_Dirt_Time = 0;
const i32 Regeneration_Rate[5] = {20, 40, 60, 80, 100};
i32 Playground_Size = 0;
i32 Playground_Height = 0;
i32 Playground_Radius = 0;
i32 Playground_Min[3];
i32 Playground_Max[3];

// The limits are half extents around the origin, with x and z sharing Playground_Size. A point
// exactly on a limit is still inside: with a size of 5000, -5000 gives 0 and -5001 gives 1.
// Negating in 64 bits keeps the lowest i32 value from overflowing.
i32 outside_playground(const i32 *point) {
  auto beyond = [](i32 v, i32 limit) { return (v < 0 ? -static_cast<i64>(v) : v) > limit; };
  return (beyond(point[0], Playground_Size) || beyond(point[2], Playground_Size) ||
          beyond(point[1], Playground_Height))
             ? 1
             : 0;
}

i32 is_mission_in_play() { return MisLogicStg >= 7 && MisLogicStg <= 9 ? 1 : 0; }

// Not the opposite of is_mission_in_play: stages 8 and 9 satisfy both, 7 is only in play and 10
// only over.
i32 is_mission_over() { return MisLogicStg >= 8 && MisLogicStg <= 10 ? 1 : 0; }

void init_program1() {
  strcpy(Default_Pointer_Name, "arrow");
  init_game_systems();
  Init_language();
  process_windows();
}

namespace {

// Pumps messages; true when a quit request ends the start-up here.
bool quit_at_checkpoint() {
  process_windows();
  // Only the value 1 stops the start-up; the pump comes first so that a request still waiting in
  // the queue is counted.
  return Quit_Flag == 1;
}

}  // namespace

void reset_frame_timers() {
  Ai_Random_Time = 0;
  Ai_Random_Interval = 0;
  Ai_Random_Tick = 0;
  Ai_Step = 0;
  Target_Search_Time = 0;
  Nof_Target_Search = 0;
}

// A quit at a checkpoint returns at once, and everything set further down keeps its earlier value.
// All modules that close_program ends are initialised before the first checkpoint.
void init_program2() {
  // Both display pages hold the splash picture.
  for (i32 page = 0; page < 2; page++) {
    show_background_image("KVSPLASH");
    update_screen();
  }

  init_player_controls();
  init_ship_module();
  reset_collision_state();
  init_timer_module();
  init_hud();
  init_views();
  init_mission_logic();
  init_mission_map();
  init_interface_colors();
  init_menus();
  init_results();
  init_multiplayer();
  if (quit_at_checkpoint()) return;

  Program_Is_Game = 1;
  Background_Loop_State = 0;
  Net_Game_State = 0;   // no mission flown yet
  View_Logic = 1;
  Current_View = 0;   // no view chosen before the first mission's
  Pending_Steps = 0;
  Paused = 0;
  MisLogicStg = 0;
  Story_Step = 0;
  Story_Flag = 1;
  GamLogic = 0;

  build_voice_names();
  clear_voice_slots();
  empty_mission_records();
  init_fleet_templates();
  init_game_fleets();
  get_list_of_mission();
  if (quit_at_checkpoint()) return;

  reset_pilot();
  Hud_Message = 30;
  Last_Weapon_Change_Time = 0;
  Match_Target_Speed = 0;
  Mission_Minutes = 0;
  Mission_Seconds_Count = 0;
  Lap_Clock_Minutes = 0;
  Lap_Clock_Seconds = 0;
  Fire_Counter = 0;
  Story_Ship = 0;
  reset_frame_timers();
  Simulation_Started = 0;
  for (i32 p = 0; p < NOF_PLAYERS; p++) init_player_record(p);
  Weap_Img = 0;
  Player_Object = 0;
  // Every slot starts as the identity, so a slot read before it is first written gives no
  // rotation.
  for (i32 k = 0; k < CAMERA_RING_SIZE; k++) {
    memcpy(Camera_Steer_Ring[k], Identity_Matrix, sizeof Camera_Steer_Ring[k]);
    memcpy(Camera_Matrix_Ring[k], Identity_Matrix, sizeof Camera_Matrix_Ring[k]);
  }
  Camera_Ring_Read = 0;
  Camera_Ring_Write = 0;
  Camera_Ring_Length = 10;
  Player_Pitch_Rate = Player_Roll_Rate = Player_Yaw_Rate = 0;
  Pitch_Input = Roll_Input = Yaw_Input = 0;
  Mission_Result = 0;
  Race_Time_Taken = 0;
  Race_Time_Minutes = 0;
  Race_Time_Seconds = 0;
  reset_pilot_progress();
  Show_Target_Brackets = 1;
  Show_Target_Info = 1;
  create_stars();
  load_system_world();
  if (quit_at_checkpoint()) return;

  count_race_voices();
  load_last_pilot();
  show_mouse_pointer(0);
  memcpy(Saved_Pilot_Name, Pilot_Name, sizeof Saved_Pilot_Name);
  // The copy above takes the whole buffer, so the last byte is forced to zero to keep the name
  // terminated whatever was loaded.
  Saved_Pilot_Name[PILOT_NAME_SIZE - 1] = 0;
  if (quit_at_checkpoint()) return;

  apply_options(0);
  if (quit_at_checkpoint()) return;

  init_lens_flare_ratios();
}

void init_for_background_loop() {
  fflush(nullptr);
  Background_Loop_State = 0;
  add_background_task(0, multiplayer_frame);
  add_background_task(1, sound_background_task);
  add_background_task(2, update_voice_slots);
  // Five ticks are made by hand, after the tasks are registered and before the timer handler is
  // enabled.
  for (i32 i = 0; i < 5; i++) timer_tick();
  enable_timer_handler();
  delay_ms(1000);
}

// Ends the modules in the order init_program2 started them, not in reverse; the base systems from
// init_program1 go last.
void close_program() {
  end_game_main();
  end_player_controls();
  end_ship_module();
  end_collisions();
  end_timer_module();
  end_hud();
  release_mission_logic();
  end_mission_map();
  close_multiplayer();
  shutdown_game_systems();
}

void end_game_main() {}

