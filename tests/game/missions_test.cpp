// The mission stage machine: the battle's victory table and its delayed
// announcement, collapsing shields in every kind of mission, and the recall
// of units that strayed out of the playground.
#include "game/missions.h"

#include "game/ai.h"
#include "graphics/messages.h"
#include "support/recorder.h"
#include "unit_world.h"
#include "world/neighbours.h"
#include "world/strategies.h"

namespace {

// Puts the mission machine into a running battle between two active fleets, with nothing decided.
// Table-driven tests call SetUp() again for each case, so it must give a fresh start when repeated
// within one test. The tests then place units, move the clock by hand and call one mission
// function, reading its result from the Mission_ and MisLogicStg globals.
class Missions : public Unit_World {
 protected:
  void SetUp() override {
    Unit_World::SetUp();
    // Runs before the assignments below, so that the values chosen here are the ones the tests
    // start from.
    init_mission_logic();
    Mission_Over = 0;
    Mission_Over_Time = 0;
    Mission_Result = 0;
    Race_Time_Taken = 0;
    MisLogicStg = 7;
    MultiplayerStage = 19;
    Fleet[0].Active = Fleet[1].Active = 1;
    Playground_Size = 100000;
    Playground_Height = 40000;
  }
  // Game_Style is set by some tests and not by this SetUp, so it goes back to 0 here before the
  // next test.
  void TearDown() override {
    Pilot.Game_Style = 0;
    Unit_World::TearDown();
  }
  i32 live_unit(i32 fleet) {
    i32 o = unit(fleet);
    Object_Active[o] = 1;
    return o;
  }
  i32 live_unit_of_type(i32 fleet, i32 type) {
    i32 o = unit(fleet, 0, type);
    Object_Active[o] = 1;
    return o;
  }
  // An object marked to save keeps its mark when inactive. The victory rules can therefore tell
  // "lost" (marked, inactive) from "never there" (no mark at all).
  i32 to_save(i32 fleet, bool active) {
    i32 o = wb_add_object(4, 1, 10);
    Object_Fleet_No[o] = static_cast<u8>(fleet);
    Object_To_Save[o] = 1;
    Object_Active[o] = active ? 1 : 0;
    return o;
  }
  // Moves only the clock, without running any simulation, so a test can stop exactly one tick
  // short of a limit.
  void advance(u32 ticks) { Game_Time.fetch_add(ticks); }
};

// Calls check_fleet_victory directly, so the waiting time that run_battle_mission keeps between
// checks plays no part. Several rows satisfy two rules at once and so pin their order: with no own
// unit left and the enemy's one object to save gone, defeat applies first and success then
// overrides it, giving result 1.
TEST_F(Missions, TheVictoryTableAppliesItsRulesInOrder) {
  struct Case {
    const char *what;
    i32 own_units, enemy_units, enemy_credits;
    // The own-object rows lie on both sides of one half: 1 of 2 standing is exactly half and the
    // battle goes on, 3 of 7 is less than half and it is lost. For the enemy, one object still
    // standing out of three is enough to go on. With none marked, these rules decide nothing.
    i32 enemy_saves_alive, enemy_saves_gone, own_saves_alive, own_saves_gone;
    i32 ally_flag_of_enemy;
    i32 over, result;
    // Of the enemy: unit gates, units queued, bombs (weapon objects, no units).
    i32 enemy_gates = 0, enemy_queued = 0, enemy_bombs = 0;
  } cases[] = {
      {"both fleets fight on", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
      {"the enemy fleet is gone", 1, 0, 0, 0, 0, 0, 0, 0, 1, 1},
      {"credits and a unit gate keep the enemy alive", 1, 0, 50, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
      {"credits and a queued unit keep the enemy alive", 1, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {"credits that can become no unit keep no fleet alive", 1, 0, 50, 0, 0, 0, 0, 0, 1, 1},
      {"a unit gate without credits keeps no fleet alive", 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0},
      {"a bomb is no unit", 1, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 2},
      {"an enemy object to save still stands", 1, 0, 0, 1, 2, 0, 0, 0, 0, 0},
      {"every enemy object to save is gone", 1, 1, 0, 0, 2, 0, 0, 0, 1, 1},
      {"1 of 2 own objects to save is not a defeat", 1, 1, 0, 0, 0, 1, 1, 0, 0, 0},
      {"3 of 7 own objects to save is a defeat", 1, 1, 0, 0, 0, 3, 4, 0, 1, 0},
      {"no own fleet left", 0, 1, 0, 0, 0, 0, 0, 0, 1, 0},
      {"the success rule comes last", 0, 1, 0, 0, 1, 0, 0, 0, 1, 1},
      {"an ally flag of 2 is an enemy", 1, 1, 0, 0, 0, 0, 0, 2, 0, 0},
      {"an ally flag of 1 is a friend", 1, 1, 0, 0, 0, 0, 0, 1, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    for (i32 k = 0; k < c.own_units; ++k) live_unit(0);
    for (i32 k = 0; k < c.enemy_units; ++k) live_unit(1);
    Fleet[1].Cdt_Left = c.enemy_credits;
    for (i32 k = 0; k < c.enemy_gates; ++k) live_unit_of_type(1, 135);   // UNIT GATE
    for (i32 k = 0; k < c.enemy_bombs; ++k) live_unit_of_type(1, 93);    // BOMB
    // A count in a single production slot is enough to stand for a queued unit.
    Fleet[1].Production_Count[3] = static_cast<u32>(c.enemy_queued);
    for (i32 k = 0; k < c.enemy_saves_alive; ++k) to_save(1, true);
    for (i32 k = 0; k < c.enemy_saves_gone; ++k) to_save(1, false);
    for (i32 k = 0; k < c.own_saves_alive; ++k) to_save(0, true);
    for (i32 k = 0; k < c.own_saves_gone; ++k) to_save(0, false);
    // Only the value 1 makes fleet 1 a friend. No enemy is then left, so the battle counts as won
    // although that fleet still has a unit.
    Fleet[0].Ally[1] = static_cast<u32>(c.ally_flag_of_enemy);
    check_fleet_victory();
    EXPECT_EQ(Mission_Over, c.over);
    EXPECT_EQ(Mission_Result, c.result);
    // The moment of decision is stamped because the announcement delay is counted from it; an
    // undecided battle leaves the 0 from SetUp.
    EXPECT_EQ(Mission_Over_Time, c.over ? Game_Time.load() : 0u);
    EXPECT_EQ(MisLogicStg, 7);   // decided, not yet announced
  }
}

TEST_F(Missions, OnlyABattleOfKindZeroInStyleZeroIsTested) {
  struct Case {
    const char *what;
    u32 kind;
    i32 game_logic, style;
  } cases[] = {{"a battle game", 0, 2, 0}, {"an intro", 0, 7, 0}, {"style 1", 0, 0, 1}, {"kind 2", 2, 2, 0},
               {"kind 6", 6, 6, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    live_unit(0);   // no enemy: a won battle wherever the test runs
    Mission[0].Type = c.kind;
    GamLogic = c.game_logic;
    Pilot.Game_Style = static_cast<u32>(c.style);
    // 183 ticks is past the 182-tick wait, so the wait cannot be what keeps these cases undecided.
    advance(183);
    run_battle_mission();
    EXPECT_EQ(Mission_Over, 0);
  }
  // The counterpart to the loop: the same lone unit does win once the conditions are right, which
  // shows that the zeros above come from the conditions and not from the setup.
  SetUp();
  live_unit(0);
  // Stamped with the current time so that the limit can be tested to the tick: 182 is too early,
  // 183 is enough.
  Mission_Stage_Time = Game_Time.load();
  advance(182);   // not more than 182 ticks yet
  run_battle_mission();
  EXPECT_EQ(Mission_Over, 0);
  advance(1);
  run_battle_mission();
  EXPECT_EQ(Mission_Over, 1);
  EXPECT_EQ(Mission_Result, 1);
}

// The decision is planted by hand, so only the second half of check_fleet_victory is at work. The
// delay is inclusive: at 1091 ticks a battle is silent, at 1092 it is announced and the stage
// moves from 7 to 8. A voice of -1 in the table means that none may be played.
TEST_F(Missions, TheOutcomeIsAnnouncedAfterItsDelay) {
  struct Case {
    const char *what;
    u32 kind;
    i32 result;
    u32 delay;
    i32 voice, message;
  } cases[] = {{"a won battle", 0, 1, 1092, 25, 265},
               {"a lost battle", 0, 0, 1092, 26, 266},
               {"a protect mission", 4, 0, 1092, 26, 266},
               {"a race", 1, 1, 728, -1, 110}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Mission[0].Type = c.kind;
    Mission_Over = 1;
    Mission_Result = c.result;
    Mission_Over_Time = Game_Time.load();
    // Made anew for each case, so calls from the previous case are not counted.
    Service_Recorder rec;
    advance(c.delay - 1);
    check_fleet_victory();
    EXPECT_EQ(MisLogicStg, 7);
    EXPECT_EQ(rec.calls().size(), 0u);
    advance(1);
    check_fleet_victory();
    EXPECT_EQ(MisLogicStg, 8);
    auto voices = rec.calls_of("play_voice_message");
    if (c.voice < 0) {
      EXPECT_TRUE(voices.empty());
    } else {
      ASSERT_EQ(voices.size(), 1u);
      EXPECT_EQ(voices[0].args, (std::vector<i32>{c.voice, 127}));
    }
    auto lines = rec.calls_of("screen_message");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, Game_Message(c.message));
    // Decided once: nothing more is said.
    advance(5000);
    check_fleet_victory();
    EXPECT_EQ(rec.count("screen_message"), 1);
  }
  // Another game style never reaches stage 8 here.
  SetUp();
  Pilot.Game_Style = 2;
  Mission_Over = 1;
  advance(100000);
  check_fleet_victory();
  EXPECT_EQ(MisLogicStg, 7);
}

// Type 29 is the shield and type 30 its module. The test spends 381 ticks in all, well below the
// 1092-tick announcement delay, so the single message counted at the end is the collapse's own.
TEST_F(Missions, AShieldWithoutModulesCollapsesInABattle) {
  i32 shield = live_unit(1);
  Object_Type_No[shield] = 29;
  Object_Nof_Face[shield] = 2;
  i32 module = live_unit(1);
  Object_Type_No[module] = 30;
  Service_Recorder rec;
  advance(183);
  update_mission();
  EXPECT_EQ(MisLogicStg, 7);   // its module still stands
  Object_Active[module] = 0;
  advance(183);
  update_mission();
  EXPECT_EQ(Object_Strategy[shield], STRATEGY_COLLAPSING_SHIELD);
  EXPECT_EQ(MisLogicStg, 5);
  ASSERT_EQ(rec.count("screen_message"), 1);
  EXPECT_EQ(rec.calls_of("screen_message")[0].text, Game_Message(267));
  // One face per more than four ticks, then off, and the battle goes on.
  Mission_Stage_Time = Game_Time.load();
  // Traced from the stamp: nothing at 4 ticks, one face left at 5, none at 10, switched off at 15.
  // The pass at 4 ticks must not restart the wait, or the single tick that follows would not be
  // enough.
  advance(4);
  run_battle_mission();
  EXPECT_EQ(Object_Nof_Face[shield], 2);
  advance(1);
  run_battle_mission();
  EXPECT_EQ(Object_Nof_Face[shield], 1);
  advance(5);
  run_battle_mission();
  EXPECT_EQ(Object_Nof_Face[shield], 0);
  // Losing the last face and switching off are separate passes, so a shield without faces stays
  // active for one more interval.
  EXPECT_EQ(Object_Active[shield], 1);
  advance(5);
  run_battle_mission();
  EXPECT_EQ(Object_Active[shield], 0);
  EXPECT_EQ(Object_Strategy[shield], STRATEGY_PENDING_ATTACK);
  EXPECT_EQ(MisLogicStg, 7);   // no face was lost in this pass
  EXPECT_EQ(rec.count("screen_message"), 1);
}

TEST_F(Missions, ShieldsOutsideARunningBattleDissolveWithoutTouchingTheStage) {
  struct Case {
    const char *what;
    u32 kind;
    i32 stage;
  } cases[] = {{"a race", 1, 7}, {"a decided battle", 0, 8}, {"a battle the player ended", 0, 10},
               {"a protect mission", 4, 7}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Mission[0].Type = c.kind;
    MisLogicStg = c.stage;
    i32 shield = live_unit(1);
    Object_Type_No[shield] = 29;
    Object_Nof_Face[shield] = 1;
    build_type_object_lists();
    // Four passes leave room for starting the collapse, losing the one face and switching off. The
    // stage must stay as it was, since moving it to 5 and back to 7 would reopen a decided battle.
    for (i32 k = 0; k < 4; ++k) {
      advance(183);
      update_mission();
    }
    EXPECT_EQ(Object_Strategy[shield], STRATEGY_PENDING_ATTACK);
    EXPECT_EQ(Object_Active[shield], 0);
    EXPECT_EQ(Object_Nof_Face[shield], 0);
    EXPECT_EQ(MisLogicStg, c.stage);
  }
}

TEST_F(Missions, StraysAreRecalledWithTwoExceptions) {
  i32 inside = live_unit(1);
  auto stray = [&](i32 strategy) {
    i32 o = live_unit(1);
    Object_Max_Speed[o] = 500;
    Write_Position[o][0] = 150000;   // beyond the half width of 100,000
    // The plain numbers match the names checked below: 3 is STRATEGY_EXPLOSION, 26 STRATEGY_CHASE
    // and 29 STRATEGY_GO_TO_POINT.
    Object_Strategy[o] = static_cast<u8>(strategy);
    return o;
  };
  i32 plain = stray(3);
  i32 hunting_inside = stray(26);
  // A chase is spared only while its target is inside the playground; the next unit chases another
  // stray and is recalled.
  Object_Target[hunting_inside] = inside;
  i32 hunting_outside = stray(26);
  Object_Target[hunting_outside] = plain;
  i32 going_home = stray(29);
  i32 going_away = stray(29);
  // A destination outside the playground removes the exception for units on their way to a point.
  Object_Destination[going_away][2] = -200000;
  i32 player = stray(3);
  Player_Object = static_cast<u32>(player);
  i32 other_machine = stray(3);
  // A nonzero player number marks a ship that this machine must leave alone.
  Object_Player_No[other_machine] = 3;
  i32 parked = stray(3);
  // With a top speed of 0 it could not fly back, so it is left out of the recall.
  Object_Max_Speed[parked] = 0;

  Recall_Time = Game_Time.load();
  advance(910);   // not more than 910 ticks since the last recall
  recall_strays();
  EXPECT_EQ(Object_Strategy[plain], STRATEGY_EXPLOSION);
  advance(1);
  // This call succeeds at 911 ticks only if the early one at 910 left Recall_Time alone.
  recall_strays();
  EXPECT_EQ(Object_Strategy[plain], STRATEGY_RETURN_TO_PLAYGROUND);
  EXPECT_EQ(Object_Strategy[hunting_inside], STRATEGY_CHASE);
  EXPECT_EQ(Object_Strategy[hunting_outside], STRATEGY_RETURN_TO_PLAYGROUND);
  EXPECT_EQ(Object_Strategy[going_home], STRATEGY_GO_TO_POINT);
  EXPECT_EQ(Object_Strategy[going_away], STRATEGY_RETURN_TO_PLAYGROUND);
  EXPECT_EQ(Object_Strategy[player], STRATEGY_EXPLOSION);
  EXPECT_EQ(Object_Strategy[other_machine], STRATEGY_EXPLOSION);
  EXPECT_EQ(Object_Strategy[parked], STRATEGY_EXPLOSION);
  EXPECT_EQ(Recall_Time, Game_Time.load());

  // An intro or a mission without the player's ship recalls no one, but
  // the time is stamped.
  Object_Strategy[plain] = STRATEGY_EXPLOSION;
  GamLogic = 8;
  advance(911);
  recall_strays();
  EXPECT_EQ(Object_Strategy[plain], STRATEGY_EXPLOSION);
  EXPECT_EQ(Recall_Time, Game_Time.load());
}

TEST_F(Missions, TheRaceTimeIsFrozenOncePerMission) {
  Mission_Minutes = 3;
  Mission_Seconds_Count = 7;
  MisLogicStg = 8;
  update_mission();
  EXPECT_EQ(Race_Time_Taken, 1);
  EXPECT_EQ(Race_Time_Minutes, 3);
  EXPECT_EQ(Race_Time_Seconds, 7);
  // The running count moves on to 9, but the frozen time must stay at 7 through both a direct call
  // and another update.
  Mission_Seconds_Count = 9;
  freeze_race_time();
  update_mission();
  EXPECT_EQ(Race_Time_Seconds, 7);
  // A new mission takes it again; without a ship nothing is auto-targeted.
  Player_Object = 0;
  start_mission_script();
  EXPECT_EQ(Race_Time_Taken, 0);
  EXPECT_EQ(MisLogicStg, 6);
  freeze_race_time();
  // The new mission clears the taken mark and leaves the seconds count alone, so the next freeze
  // reads 9.
  EXPECT_EQ(Race_Time_Seconds, 9);
}

}  // namespace
