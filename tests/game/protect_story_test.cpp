// The protect mission's set-up and loss, and the story script's steps, its
// intro and the source that shows only near the transport.
#include <gtest/gtest.h>

#include "game/missions.h"
#include "graphics/messages.h"
#include "support/recorder.h"
#include "unit_world.h"

namespace {

class Protect_Story : public Unit_World {
 protected:
  void SetUp() override {
    Unit_World::SetUp();
    init_mission_logic();
    MisLogicStg = 0;
    MultiplayerStage = 19;
    Mission_Over = 0;
    Mission_Result = 0;
    Pilot.Level = 10;
    Fleet[0].Active = Fleet[1].Active = 1;
    View_Logic = 5;
  }
  i32 thing(i32 type, i32 x = 0, i32 y = 0, i32 z = 0) {
    i32 o = wb_add_object(4, 1, type);
    Object_Active[o] = 1;
    Write_Position[o][0] = x;
    Write_Position[o][1] = y;
    Write_Position[o][2] = z;
    return o;
  }
  void advance(u32 ticks) { Game_Time.fetch_add(ticks); }
};

TEST_F(Protect_Story, TheProtectedBaseGetsEnergyByLevel) {
  struct {
    u32 level;
    i32 energy;
  } cases[] = {{10, 21}, {0, 81}, {5, 51}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    SetUp();
    Mission[0].Type = 4;
    Pilot.Level = c.level;
    i32 rock = thing(13), base = thing(20), second_base = thing(20);
    Object_Energy[second_base] = 1000;
    build_type_object_lists();
    start_mission_script();
    EXPECT_EQ(MisLogicStg, 6);
    EXPECT_EQ(Object_Energy[base], c.energy);
    EXPECT_EQ(Object_Energy[second_base], 1000);   // only the first base counts
    EXPECT_EQ(Object_Active[rock], 0);
  }
}

TEST_F(Protect_Story, LosingTheBaseDecidesTheMissionAsLost) {
  Mission[0].Type = 4;
  i32 base = thing(20);
  build_type_object_lists();
  start_mission_script();
  run_protect_mission();
  EXPECT_EQ(MisLogicStg, 7);
  // A menu visit while the base stands goes back to play.
  MisLogicStg = 4;
  run_protect_mission();
  EXPECT_EQ(MisLogicStg, 6);
  MisLogicStg = 7;
  Object_Active[base] = 0;
  advance(182);
  run_protect_mission();
  EXPECT_EQ(Mission_Over, 0);
  advance(1);
  run_protect_mission();
  EXPECT_EQ(Mission_Over, 1);
  EXPECT_EQ(Mission_Result, 0);
  EXPECT_EQ(Mission_Over_Time, Game_Time.load());
  // Announced as a failure 1092 ticks later.
  Service_Recorder rec;
  for (i32 k = 0; k < 6; ++k) {
    advance(183);
    run_protect_mission();
  }
  EXPECT_EQ(MisLogicStg, 8);
  ASSERT_EQ(rec.count("play_voice_message"), 1);
  EXPECT_EQ(rec.calls_of("play_voice_message")[0].args, (std::vector<i32>{26, 127}));
  // After a menu the lost base keeps the stage where it is.
  MisLogicStg = 3;
  run_protect_mission();
  run_protect_mission();
  EXPECT_EQ(MisLogicStg, 3);
}

TEST_F(Protect_Story, AWorldWithoutActorsSkipsTheirSteps) {
  Mission[0].Type = 4;
  build_type_object_lists();
  start_mission_script();
  MisLogicStg = 4;
  run_protect_mission();
  EXPECT_EQ(MisLogicStg, 6);
  Mission[0].Type = 5;
  start_mission_script();
  for (i32 k = 0; k < 20; ++k) {
    advance(92);
    run_story_mission();
  }
  EXPECT_EQ(Story_Step, 1);   // waiting for a player's ship it does not have
}

TEST_F(Protect_Story, AnIntroRepeatsTheStorySetUp) {
  Mission[0].Type = 5;
  GamLogic = 7;
  i32 transport = thing(26, 0, 0, 0);
  i32 hidden = thing(10, 0, 0, 0);
  i32 source = thing(39, 100000, 0, 0);
  i32 shown = thing(10, 100000, 0, 0);
  build_type_object_lists();
  (void)source;
  start_mission_script();
  for (i32 k = 0; k < 5; ++k) {
    Story_Step = 3;
    Object_Active[hidden] = 1;
    advance(200);
    run_story_mission();
    EXPECT_EQ(MisLogicStg, 0);
    EXPECT_EQ(Story_Step, 0);
    EXPECT_EQ(Object_Active[hidden], 0);
  }
  // The source check runs on every frame: the follower shows near the
  // transport only (strictly within 50,000).
  Write_Position[transport][0] = 50001;
  run_story_mission();
  EXPECT_EQ(Object_Active[shown], 1);
  Write_Position[transport][0] = 50000;
  run_story_mission();
  EXPECT_EQ(Object_Active[shown], 0);
  Write_Position[transport][0] = 150000;
  run_story_mission();
  EXPECT_EQ(Object_Active[shown], 0);
  Write_Position[transport][0] = 149999;
  run_story_mission();
  EXPECT_EQ(Object_Active[shown], 1);
}

TEST_F(Protect_Story, TheScriptStepsFollowThePlayersShip) {
  Mission[0].Type = 5;
  i32 player = thing(16);
  i32 transport = thing(26, 5000000, 0, 0);
  thing(10);
  thing(39, 9000000, 0, 0);
  thing(10);
  build_type_object_lists();
  Player_Object = static_cast<u32>(player);
  Object_Speed[transport] = Object_Desired_Speed[transport] = 800;
  Service_Recorder rec;
  start_mission_script();
  run_story_mission();
  EXPECT_EQ(MisLogicStg, 7);
  auto step = [&] {
    advance(92);
    run_story_mission();
  };
  step();
  EXPECT_EQ(Story_Step, 1);
  EXPECT_EQ(Object_Speed[transport], 0);
  // Step 1 needs strictly less than 200,000 from (523456, 0, 1023456).
  Write_Position[player][0] = 523456 + 200000;
  Write_Position[player][2] = 1023456;
  step();
  EXPECT_EQ(Story_Step, 1);
  Write_Position[player][0] = 523456 + 199999;
  step();
  EXPECT_EQ(Story_Step, 2);
  EXPECT_EQ(Story_Flag, 0);
  ASSERT_EQ(rec.count("set_cockpit_message"), 1);
  EXPECT_EQ(rec.calls_of("set_cockpit_message")[0].args, (std::vector<i32>{44, 0}));
  // Step 2 goes on more than 455 ticks after step 1.
  for (i32 k = 0; k < 4; ++k) step();
  EXPECT_EQ(Story_Step, 2);
  step();
  EXPECT_EQ(Story_Flag, 1);
  EXPECT_EQ(Story_Step, 3);
  // Step 3: the power glitch near (98456, 14365, 1102456).
  Write_Position[player][0] = 98456;
  Write_Position[player][1] = 14365;
  Write_Position[player][2] = 1102456 + 50000;
  Object_Desired_Speed[player] = 600;
  step();
  EXPECT_EQ(Story_Step, 4);
  EXPECT_EQ(Object_Energy[player], 49);
  EXPECT_EQ(Object_Desired_Speed[player], 0);
  // Step 4 holds the ship, and goes to 6 more than 455 ticks after the
  // player reached its point.
  Object_Desired_Speed[player] = 600;
  step();
  EXPECT_EQ(Object_Desired_Speed[player], 0);
  EXPECT_EQ(Story_Step, 4);
  Write_Position[player][2] = 1102456;
  step();
  EXPECT_EQ(Story_Flag, 0);
  EXPECT_EQ(rec.count("set_cockpit_message"), 2);
  for (i32 k = 0; k < 4; ++k) step();
  EXPECT_EQ(Story_Step, 4);
  step();
  EXPECT_EQ(Story_Step, 6);
  // Steps 6 to 8 are three waypoints; step 9 hands over a ship the world
  // does not have, so it only moves on.
  const i32 points[][3] = {{107656, 14365, 1146456}, {102456, 14365, 1095456}, {148456, 14365, 1144456}, {0, 0, 0}};
  for (i32 k = 0; k < 4; ++k) {
    for (i32 a = 0; a < 3; ++a) Write_Position[player][a] = points[k][a];
    step();
    EXPECT_EQ(Story_Step, k < 3 ? 7 + k : 10);
  }
  EXPECT_EQ(Player_Object, static_cast<u32>(player));
}

TEST_F(Protect_Story, StepNineHandsTheWingMansShipToThePlayer) {
  Mission[0].Type = 5;
  i32 player = thing(16);
  i32 wing = thing(25);
  Object_Class[wing] = 6;
  Object_Max_Energy[wing] = 700;
  Object_Energy[wing] = 5;
  Object_Speed[wing] = 300;
  i32 transport = thing(26, 5000000, 0, 0);
  build_type_object_lists();
  Player_Object = static_cast<u32>(player);
  start_mission_script();
  EXPECT_EQ(Story_Ship, wing);
  run_story_mission();
  Story_Step = 9;
  Story_Time = Game_Time.load();
  Story_Transport_Started = 0;
  advance(5461);
  run_story_mission();
  EXPECT_EQ(Story_Transport_Started, 1u);
  EXPECT_EQ(Object_Desired_Speed[transport], 13000);
  EXPECT_EQ(Story_Step, 10);
  EXPECT_EQ(Player_Object, static_cast<u32>(wing));
  EXPECT_EQ(Object_Position[wing][0], 98456);
  EXPECT_EQ(Object_Position[wing][1], 14965);
  EXPECT_EQ(Object_Position[wing][2], 1097456);
  EXPECT_EQ(Object_Energy[wing], 700);
  EXPECT_EQ(Object_Speed[wing], 0);
}

}  // namespace
