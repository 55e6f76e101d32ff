// A mission that has just ended, for the results: mission 3 of a chosen
// kind for campaign race 1, decided (stage 8), an empty universe, the
// players' records fresh with the local player 0 valid, a scratch folder
// for the score file; everything the results read or change put back.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/missions.h"
#include "game/neighbours.h"
#include "pilot_fixture.h"
#include "support/world_builder.h"
#include "ui/missions.h"
#include "ui/results.h"
#include "ui/scores.h"
#include "world/objects.h"

struct EndedMission : PilotFiles {
  Player_Record saved_players[NOF_PLAYERS];
  Mission_Record saved_mission;
  u32 saved_local = 0, saved_player_object = 0, saved_racers = 0, saved_first_system = 0, saved_network = 0;
  i32 saved_result = 0, saved_minutes = 0, saved_seconds = 0, saved_kills = 0, saved_stage = 0, saved_logic = 0,
      saved_over = 0, saved_taken = 0;

  static constexpr i32 MISSION = 3;

  void SetUp() override {
    PilotFiles::SetUp();
    memcpy(saved_players, Player, sizeof Player);
    saved_mission = Mission[MISSION];
    saved_local = Local_Player;
    saved_player_object = Player_Object;
    saved_racers = Nof_Racers;
    saved_first_system = First_System_Object;
    saved_network = Network_Mode;
    saved_result = Mission_Result;
    saved_minutes = Race_Time_Minutes;
    saved_seconds = Race_Time_Seconds;
    saved_kills = Battle_Kill_Count;
    saved_stage = MisLogicStg;
    saved_logic = GamLogic;
    saved_over = Mission_Over;
    saved_taken = Race_Time_Taken;
    // The tests that keep a pilot file switch them on themselves.
    Pilot_Files_On = 0;
    wb_reset_world();
    First_System_Object = 2;
    Language = 0;
    Init_language();
    for (i32 p = 0; p < NOF_PLAYERS; p++) {
      init_player_record(p);
      Player[p].Score_Valid = 0;
    }
    Local_Player = 0;
    Player[0].Score_Valid = 1;
    Player_Object = 0;
    Nof_Racers = 0;
    Network_Mode = 0;
    Battle_Kill_Count = 0;
    MisLogicStg = 8;   // decided: the fleet victory test leaves it alone
    GamLogic = 0;
    Mission_Over = 1;
    Pilot.Mission_No = MISSION;
    Pilot.Campaign_Race = 1;
    Pilot.Level = 10;
    memset(&Mission[MISSION], 0, sizeof Mission[MISSION]);
    Mission[MISSION].Defined = 1;
    Mission[MISSION].Race[1] = 1;
    set_kind(0);
    ended_after(0, 0);
    Mission_Result = 1;
  }
  void TearDown() override {
    memcpy(Player, saved_players, sizeof Player);
    Mission[MISSION] = saved_mission;
    Local_Player = saved_local;
    Player_Object = saved_player_object;
    Nof_Racers = saved_racers;
    First_System_Object = saved_first_system;
    Network_Mode = saved_network;
    Mission_Result = saved_result;
    Race_Time_Minutes = saved_minutes;
    Race_Time_Seconds = saved_seconds;
    Battle_Kill_Count = saved_kills;
    MisLogicStg = saved_stage;
    GamLogic = saved_logic;
    Mission_Over = saved_over;
    Race_Time_Taken = saved_taken;
    init_results();
    wb_reset_world();
    PilotFiles::TearDown();
  }

  static void set_kind(u32 kind) { Mission[MISSION].Type = kind; }
  // The mission clock as state 31 froze it.
  static void ended_after(i32 minutes, i32 seconds) {
    Race_Time_Minutes = minutes;
    Race_Time_Seconds = seconds;
  }
  static u32 *score(i32 player) { return Player[player].Score_Block; }
  // A valid player of another machine.
  static void peer(i32 player) {
    Player[player].Valid = 1;
    Player[player].Score_Valid = 1;
  }
  // A RACE SHIP with its level and race time, run by the player (not
  // team-ordered) or by the computer.
  static i32 racer(i32 level, i32 time, i32 player = -1) {
    const i32 o = wb_add_object(3, 1, 27);
    Object_Level[o] = static_cast<u8>(level);
    Object_Race_Time[o] = time;
    Object_Team_Ordered[o] = player < 0 ? 1 : 0;
    Object_Player_No[o] = static_cast<u8>(player < 0 ? 0 : player);
    Nof_Racers++;
    return o;
  }
};
