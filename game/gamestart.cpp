/*
 * Brings the shared globals and object tables to their start values and settles which rules and
 * first view the game begins with. start_game drives the sequence and the other functions are its
 * separate steps. GamLogic is settled early because get_view_logic and the target display flags
 * read it. The player's ship is cleared only after the mission script has run, and the object
 * loops start at object 2.
 */
#include "game/gamestart.h"

#include <cstring>

#include "game/ai.h"
#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/frame_jobs.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/effects.h"
#include "game/camera.h"
#include "game/missions.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/mouse.h"
#include "platform/timer.h"
#include "world/frame.h"
#include "world/levels.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/slots.h"
#include "world/stars.h"
#include "world/strategies.h"
#include "world/worldload.h"

namespace {
u32 now() { return Game_Time.load(std::memory_order_relaxed); }

// Despite its name this is the end of the loops, one past the last object. The cap keeps them
// inside the tables.
u32 last_object() { return Nof_Universe_Object < static_cast<u32>(MAX_OBJECTS) ? Nof_Universe_Object : MAX_OBJECTS; }
}  // namespace

void start_game(i32) {
  reset_attack_zones();
  reset_team_orders();
  Nearest_Dirt_Time = Fleet_Job_Check_Time = 0;
  // A mission before this one leaves them set.
  reset_frame_timers();
  Pilot_Level = 10;
  reset_mission_time();
  reset_player_controls();
  apply_options(0);
  init_fleet_tasks();
  reset_command_screen();
  // A reference, so an unusable type is also corrected where it is stored. The value is unsigned:
  // -1 would read as 4294967295 and become 0 too.
  u32 &kind = current_mission_type();
  if (kind > 8) kind = 0;
  // Only this state leads to logic 7 here, since the other branch turns a mission type of 3, 7 or
  // 8 into 0.
  if (Background_Loop_State.load() == 26) {
    GamLogic = 7;
    Pilot_Level = 10;
  } else {
    GamLogic = static_cast<i32>(kind);
    if (GamLogic == 3 || GamLogic == 7 || GamLogic == 8) {
      status_error_message("Unknown game logic %ld ", (long)GamLogic);
      GamLogic = 0;
    }
  }
  flush_keys();
  set_normal_font();
  Frame_No = 1;
  Frame_No = 2;
  if (Pilot_Device == 2) set_cursor_position(Graphic_Center_X, Graphic_Center_Y);
  // With invulnerability on, change_energy would refill the player's ship after a hit outside
  // network play.
  if (GamLogic == 5) Pilot_Invulnerable = 0;
  create_stars();
  init_object_lists();
  // After the objects' start values, which would undo the mission's own
  // (the protected base's energy, the racers' speed classes).
  start_mission_script();
  clear_player_ship_state();
  save_last_pilot();
  reset_sound_channels();
  Frame_No = 3;
  get_view_logic();
  apply_control_sensitivity();
  Show_Target_Brackets = GamLogic == 5 || GamLogic == 7 ? 0 : 1;
  Show_Target_Info = GamLogic == 4 || GamLogic == 5 || GamLogic == 7 ? 0 : 1;
  // Logic 7 gets a target to show, and races or View_Logic 5 start in view 3. Anything else goes
  // on as logic 8 without a player ship. The two display flags were set before that switch, so a
  // type 4 mission still has Show_Target_Info at 0.
  if (GamLogic == 7) {
    pick_intro_target();
  } else if (GamLogic == 1 || View_Logic == 5) {
    SELECT_VIEW(3);
  } else {
    GamLogic = 8;
    Player_Object = 0;
  }
  restore_cockpit_window_faces();
  // change_energy ignores objects of another player number, so without this loop they could take
  // no damage here.
  for (u32 o = 2; o < last_object(); o++) Object_Player_No[o] = static_cast<u8>(Local_Player);
  Pending_Steps = 1;
  Frame_No = 1;
  Fire_Counter = 0;
  Color_Cycle_Period_Start = now();
  Pending_Animation_Steps = 0;
  advance_color_cycling(1);
  stop_color_cycling();
  make_a_copy(1);
  reset_generators();
  reset_all_object_scales();
  Frame_No = 4;
  relight_world(2, static_cast<i32>(Nof_Universe_Object) - 1);
  Frame_No = 5;
  Last_Second_Time = now();
  set_normal_font();
  clear_pause();
  show_mouse_pointer(0);
  setup_lens_flares();
}

void clear_player_ship_state() {
  // Object 0 is no ship: the ship's own steps wait for a ship.
  u32 p = Player_Object;
  if (p >= 2 && p < last_object()) {
    memcpy(Object_Steer_Matrix[p], Identity_Matrix, sizeof Object_Steer_Matrix[p]);
    memcpy(Object_Matrix[p], Identity_Matrix, sizeof Object_Matrix[p]);
    set_strategy(static_cast<i32>(p), STRATEGY_PENDING_ATTACK);
    // This is -2147483647, one above the lowest i32, so its negation still fits.
    Object_Min_Y[p] = static_cast<i32>(0x80000001u);
    for (i32 s = 0; s < 4; s++) Object_Last_Fire_Time[p][s] = 0;
  }
  Match_Target_Speed = 0;
  Mission_Result = 0;
  Seconds_Since_Start = 0;
  reset_player_score(static_cast<i32>(Local_Player));
  Story_Step = 0;
  Story_Flag = 1;
  steer_player_ship(335);
  View_Distance = 4;
  for (i32 &t : Stored_Target) t = 0;
}

// Needs GamLogic settled first, or a race would read the wrong entry. A stored 6 gives 1.
void get_view_logic() {
  u32 v = Pilot_View_Logic[GamLogic == 1 ? 1 : 0];
  View_Logic = v <= 5 ? static_cast<i32>(v) : 1;
}

void reset_player_controls() {
  Yaw_Input = Pitch_Input = Roll_Input = 0;
  Player_Pitch_Rate = Player_Roll_Rate = Player_Yaw_Rate = 0;
  if (Player_Object != 0) set_strategy(static_cast<i32>(Player_Object), STRATEGY_PENDING_ATTACK);
  restore_cursor_position();
}

// A delay of 0 makes each generator due at its next update: the elapsed time of 0 is not below 0.
void reset_generators() {
  for (u32 o = 2; o < last_object(); o++) {
    if (Object_Generate[o] == 0) continue;
    Object_Nof_Generated[o] = 0;
    Object_Last_Generation_Time[o] = static_cast<i32>(now());
    Object_Generation_Delay[o] = 0;
  }
}

// Rewinds the scale animation to stage 1 and takes the scale from the first row of the object's
// envelope.
void reset_object_scale(i32 o) {
  if (o < 0 || o >= MAX_OBJECTS) return;
  Object_Scale_Time[o] = 0;
  Object_Scale_Stage[o] = 1;
  for (i32 k = 0; k < 3; k++) Object_Scale[o][k] = Object_Scale_Adsr_Value[o][0][k];
}

void reset_all_object_scales() {
  for (u32 o = 2; o < last_object(); o++) reset_object_scale(static_cast<i32>(o));
  animate_object_scales();
}
