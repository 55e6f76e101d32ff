/*
 * Drives the battle's stages and the checks that run beside every mission. Each frame
 * update_mission runs the handler for the mission's kind, then finds the player a target if
 * needed, looks for shields whose fleet has lost its module, and lets collapsing shields lose
 * faces. A battle passes from stage 0 through 6 to 7, where strays are recalled and victory is
 * tested; a lost shield diverts it to stage 5 until the shields are gone, and a decided battle
 * moves to 8 after a delay. Periodic steps compare their own stamp with Game_Time.
 */
#include "game/missions.h"

#include "game/ai.h"
#include "game/bonuses.h"
#include "game/bounds.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/orders.h"
#include "game/predicates.h"
#include "world/strategies.h"
#include "graphics/messages.h"
#include "platform/timer.h"
#include "world/objects.h"
#include "world/trees.h"

u32 Mission_Stage_Time = 0;
u32 Recall_Time = 0;
u32 Shield_Check_Time = 0;
u32 Shield_Dissolve_Time = 0;
u32 Race_Countdown_Time = 0;
u32 Race_Position_Time = 0;
// A count, not a time stamp; init_mission_logic does not reset it.
u32 Nof_Racers = 0;
u32 Story_Time = 0;
u32 Story_Transport_Started = 0;

namespace {
// Object type numbers. A shield stands only while its fleet has an active shield module.
constexpr i32 SHIELD = 29;
constexpr i32 SHIELD_MODULE = 30;
constexpr i32 SHIELD_LOST_MESSAGE = 267;
constexpr i32 RACE_OVER_MESSAGE = 110;
constexpr i32 WON_MESSAGE = 265;
constexpr i32 LOST_MESSAGE = 266;

u32 now() { return Game_Time.load(std::memory_order_relaxed); }
bool passed(u32 since, u32 ticks) { return mission_time_passed(since, ticks); }

// Must name the same kinds that run_mission_script sends to run_battle_mission, since only that
// handler can leave stage 5.
bool is_battle_kind(u32 kind) { return kind == 0 || kind == 2 || kind == 6; }

// The player's fleet's row of alliance flags; a fleet number outside the
// table has none, so every fleet counts as an enemy.
bool allied_to_player(u32 fleet) {
  // Both numbers are checked before they index the table, and only a flag of exactly 1 makes an
  // ally.
  return Player_Fleet < static_cast<u32>(NOF_FLEETS) && fleet < static_cast<u32>(NOF_FLEETS) &&
         Fleet[Player_Fleet].Ally[fleet] == 1;
}

// One active module is enough for all the shields of its fleet.
bool has_shield_module(u32 fleet) {
  for (u32 o = First_System_Object; o < static_cast<u32>(universe_end()); o++)
    if (Object_Type_No[o] == SHIELD_MODULE && Object_Active[o] == 1 && Object_Fleet_No[o] == fleet) return true;
  return false;
}

void check_shields() {
  for (u32 s = First_System_Object; s < static_cast<u32>(universe_end()); s++) {
    if (Object_Type_No[s] != SHIELD || Object_Active[s] != 1 || Object_Parent[s] != ROOT_PARENT ||
        Object_Strategy[s] == STRATEGY_COLLAPSING_SHIELD)
      continue;
    if (has_shield_module(Object_Fleet_No[s])) continue;
    // The new strategy also makes the test above skip this shield next time, so its loss is
    // announced once.
    set_strategy(static_cast<i32>(s), STRATEGY_COLLAPSING_SHIELD);
    screen_message("%s", Game_Message(SHIELD_LOST_MESSAGE));
    // Only a battle still being fought waits in stage 5 for its shields;
    // every other mission dissolves them beside its own stages.
    if (is_battle_kind(current_mission_type()) && MisLogicStg < 8) MisLogicStg = 5;
  }
}

bool shield_collapsing() {
  for (u32 s = First_System_Object; s < static_cast<u32>(universe_end()); s++)
    if (Object_Type_No[s] == SHIELD && Object_Active[s] == 1 && Object_Strategy[s] == STRATEGY_COLLAPSING_SHIELD) return true;
  return false;
}

// The object number is checked first because a unit's target may no longer be a valid object.
bool inside_playground(i32 object) {
  return is_universe_object(object) && !object_outside_playground(object);
}
}  // namespace

// Unsigned subtraction survives the wrap: a stamp of 4294967290 and a time of 4 are 10 ticks
// apart. Exactly the given number of ticks is not yet enough.
bool mission_time_passed(u32 since, u32 ticks) { return Game_Time.load(std::memory_order_relaxed) - since > ticks; }

void init_mission_logic() {
  Mission_Stage_Time = 0;
  Recall_Time = 0;
  Shield_Check_Time = 0;
  Shield_Dissolve_Time = 0;
  Race_Countdown_Time = 0;
  Race_Position_Time = 0;
  Story_Time = 0;
  Story_Transport_Started = 0;
}

void start_mission_script() {
  // The stage must be 0 before the handler runs, as that is what selects its set-up.
  MisLogicStg = 0;
  Race_Time_Taken = 0;
  Mission_Result = 0;
  run_mission_script(current_mission_type());
}

void run_mission_script(u32 kind) {
  switch (kind) {
    case 0:
    case 2:
    case 6: run_battle_mission(); break;
    case 1: run_race_mission(); break;
    case 4: run_protect_mission(); break;
    case 5: run_story_mission(); break;
    default: break;
  }
}

void freeze_race_time() {
  // update_mission calls this on every frame after the end, so only the first call may copy the
  // clock.
  if (Race_Time_Taken != 0) return;
  Race_Time_Taken = 1;
  Race_Time_Minutes = Mission_Minutes;
  Race_Time_Seconds = Mission_Seconds_Count;
}

void update_mission() {
  u32 kind = current_mission_type();
  run_mission_script(kind);
  u32 p = Player_Object;
  if (p != 0 && p < static_cast<u32>(MAX_OBJECTS) && Object_Target[p] == 0 &&
      (GamLogic == 0 || GamLogic == 2 || GamLogic == 6)) {
    select_nearest_target();
    cancel_speed_matching();
  }
  if (passed(Shield_Check_Time, 182)) {
    // Stamped even on a machine that does not run the world logic, so the interval is the same
    // everywhere.
    Shield_Check_Time = now();
    if (GamLogic == 7) pick_intro_target();
    if (runs_world_logic()) check_shields();
  }
  // The battle's stage 5 dissolves its shields; anywhere else they go here.
  if (runs_world_logic() && !(is_battle_kind(kind) && MisLogicStg == 5) && passed(Shield_Dissolve_Time, 4) &&
      shield_collapsing()) {
    // Stamped only while a shield collapses; its faces then go more than 4 ticks apart.
    Shield_Dissolve_Time = now();
    dissolve_shields();
  }
  if (is_mission_over()) freeze_race_time();
}

// A shield with three faces takes four calls: three remove a face each, the fourth switches it off
// and returns 0 if no other shield lost one. face_range in game/intersect.cpp reads the same
// count, so a removed face is no longer tested for contacts.
i32 dissolve_shields() {
  i32 lost_face = 0;
  for (u32 s = First_System_Object; s < static_cast<u32>(universe_end()); s++) {
    if (Object_Type_No[s] != SHIELD || Object_Active[s] != 1 || Object_Strategy[s] != STRATEGY_COLLAPSING_SHIELD) continue;
    if (Object_Nof_Face[s] >= 1) {
      Object_Nof_Face[s]--;
      lost_face = 1;
    } else {
      deactivate_object_tree(static_cast<i32>(s));
      set_strategy(static_cast<i32>(s), STRATEGY_PENDING_ATTACK);
    }
  }
  return lost_face;
}

// ---------------------------------------------------------------- battle

void start_battle() {
  // With the stamp at 0, the first recall need not wait 910 ticks from the start of the battle.
  Recall_Time = 0;
  select_nearest_target();
  MisLogicStg = 6;
  Mission_Stage_Time = now();
  Battle_Kill_Count = 0;
}

void run_battle_mission() {
  switch (MisLogicStg) {
    case 0: start_battle(); break;
    case 3:
    case 4: MisLogicStg = 6; break;
    case 6: MisLogicStg = 7; break;
    case 5:
      if (passed(Mission_Stage_Time, 4)) {
        Mission_Stage_Time = now();
        // Strays and victory wait while shields dissolve; the battle resumes on the step that
        // finds no face left to remove.
        if (!dissolve_shields()) MisLogicStg = 7;
      }
      break;
    case 7:
      if (passed(Mission_Stage_Time, 182)) {
        Mission_Stage_Time = now();
        // recall_strays keeps its own 910-tick limit, so this shorter interval does not make
        // recalls more frequent.
        recall_strays();
        if (GamLogic != 7 && GamLogic != 2) check_fleet_victory();
      }
      break;
    case 8:
    case 9:
    case 10:
      if (passed(Mission_Stage_Time, 455)) {
        Mission_Stage_Time = now();
        recall_strays();
      }
      break;
    default: break;
  }
}

void recall_strays() {
  if (!passed(Recall_Time, 910)) return;
  Recall_Time = now();
  if (GamLogic == 8 || GamLogic == 7) return;
  for (u32 o = First_System_Object; o < static_cast<u32>(universe_end()); o++) {
    i32 obj = static_cast<i32>(o);
    if (Object_Active[o] != 1 || o == Player_Object || !is_mobile_unit(obj) || Object_Player_No[o] != Local_Player ||
        !object_outside_playground(obj))
      continue;
    // A unit chasing a target inside the playground will come back by itself, as will one whose
    // destination lies inside.
    if (Object_Strategy[o] == STRATEGY_CHASE && Object_Target[o] != 0 && inside_playground(Object_Target[o])) continue;
    if (Object_Strategy[o] == STRATEGY_GO_TO_POINT && !outside_playground(Object_Destination[o])) continue;
    set_strategy(obj, STRATEGY_RETURN_TO_PLAYGROUND);
  }
}

// Works in two phases: one call decides the battle and stamps the time, later calls only wait for
// the delay to end. The early return keeps a decided result from changing.
void check_fleet_victory() {
  if (Pilot_Game_Style != 0 || is_mission_over()) return;
  u32 kind = current_mission_type();
  if (Mission_Over == 1) {
    if (now() - Mission_Over_Time >= (kind == 1 ? 728u : 1092u)) {
      MisLogicStg = 8;
      announce_mission_result();
    }
    return;
  }
  if (kind != 0) return;

  bool owns_unit[NOF_FLEETS] = {}, owns_gate[NOF_FLEETS] = {};
  i64 allied_saves = 0, allied_saves_active = 0, enemy_saves = 0, enemy_saves_gone = 0;
  for (u32 o = First_System_Object; o < static_cast<u32>(universe_end()); o++) {
    u32 fleet = Object_Fleet_No[o];
    if (Object_Active[o] == 1 && fleet < static_cast<u32>(NOF_FLEETS) && is_root_unit(static_cast<i32>(o)))
      owns_unit[fleet] = true;
    if (Object_Active[o] == 1 && fleet < static_cast<u32>(NOF_FLEETS) && Object_Type_No[o] == UNIT_GATE)
      owns_gate[fleet] = true;
    if (Object_To_Save[o] != 1) continue;
    // A fleet number outside the table is not allied, so its objects to save count as the enemy's.
    if (allied_to_player(fleet)) {
      allied_saves++;
      if (Object_Active[o] == 1) allied_saves_active++;
    } else {
      enemy_saves++;
      if (Object_Active[o] == 0) enemy_saves_gone++;
    }
  }
  i32 allies_alive = 0, enemies_alive = 0;
  for (u32 f = 0; f < static_cast<u32>(NOF_FLEETS); f++) {
    // Credits keep a fleet alive only while they can still become a unit:
    // one queued, or a unit gate to build at. Without either, and without a
    // unit in play, the fleet is beaten whatever it has left. In a network
    // game credits are each machine's own count: there only the units,
    // which every machine sees, keep a fleet in.
    bool queued = false;
    for (u32 count : Fleet[f].Production_Count) queued |= count > 0;
    const bool can_build = Network_Mode == 0 && Fleet[f].Cdt_Left > 0 && (queued || owns_gate[f]);
    if (Fleet[f].Active != 1 || (!can_build && !owns_unit[f])) continue;
    if (allied_to_player(f)) allies_alive++;
    else enemies_alive++;
  }

  if (allies_alive == 0) {
    debug_print("FAILURE: All ally fleet destroyed...");
    Mission_Over = 1;
    Mission_Result = 0;
  }
  // With four objects to save, two left is 50 percent and the battle goes on; one left loses it.
  if (allied_saves > 0 && percent(static_cast<float>(allied_saves_active), static_cast<float>(allied_saves)) < 50.0f) {
    debug_print("FAILURE: Ally fleet did not protect its %ld objects TO_SAVE ", (long)allied_saves);
    Mission_Over = 1;
    Mission_Result = 0;
  }
  // Tested after the failures, so a win found in the same pass overrides them. While the enemy has
  // objects to save, only their loss wins, not the end of its fleets.
  if (enemy_saves > 0) {
    if (enemy_saves_gone == enemy_saves) {
      debug_print("SUCCESS: Ally fleet destroyed all %ld enemy objects TO_SAVE ", (long)enemy_saves);
      Mission_Over = 1;
      Mission_Result = 1;
    }
  } else if (enemies_alive == 0) {
    debug_print("SUCCESS: Ally fleet destroyed all enemy fleets ");
    Mission_Over = 1;
    Mission_Result = 1;
  }
  if (Mission_Over == 1) Mission_Over_Time = now();
}

void announce_mission_result() {
  if (MultiplayerStage != 19 || Pilot_Game_Style != 0 || !is_mission_in_play()) return;
  if (current_mission_type() == 1) {
    screen_message("%s", Game_Message(RACE_OVER_MESSAGE));
  } else if (Mission_Result == 1) {
    play_voice_message(25, 127);
    screen_message("%s", Game_Message(WON_MESSAGE));
  } else if (is_mission_over() && Mission_Result == 0) {
    // A result of 0 is also the starting value, so defeat is announced only once the mission is
    // over.
    play_voice_message(26, 127);
    screen_message("%s", Game_Message(LOST_MESSAGE));
  }
}
