// The game frame's steps and their bookkeeping, the object update loop and
// the mission start, on worlds made by the world builder.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/angles.h"
#include "game/fleetrec.h"
#include "game/frame.h"
#include "game/gamestart.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/update.h"
#include "host/host.h"
#include "platform/timer.h"
#include "support/random_script.h"
#include "support/recorder.h"
#include "support/world_builder.h"
#include "ui/missions.h"
#include "ui/pilot.h"
#include "world/objects.h"
#include "world/neighbours.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace {

// Runs the parts of a game frame by hand on a headless host and checks the counters and object
// tables they leave. A frame takes its waiting steps with game_frame_prologue, runs game_step for
// each with 1 marking the last, and closes with game_after_steps. The fixture resets the world and
// the globals these share, because state left by one test would change the next. Object updates
// work from the active list, so tests rebuild it before calling update_all_objects. MissionStart
// uses the same fixture to check what start_game and its helpers set up.
struct GameFrame : ::testing::Test {
  void SetUp() override {
    host_select_backend(HOST_BACKEND_HEADLESS);
    host_headless_reset();
    wb_reset_world();
    build_identity_matrix();
    clear_random_script();
    Game_Time = 1000;
    Pending_Steps = 0;
    Fire_Counter = 0;
    Paused = 0;
    GamLogic = 0;
    MisLogicStg = 0;
    Current_View = 10;        // the map: no keys are taken in the step
    Net_Game_State = 0;
    Background_Loop_State = 28;
    Player_Object = 0;
    Ai_Step = 0;
    // With the clock also at 1000 and an interval of 1000, the random AI timer stays quiet unless
    // a test shortens it.
    Ai_Random_Time = 1000;
    Ai_Random_Interval = 1000;
    Nof_Player_In_Game = 0;
    Pilot.Level = 3;
    Pilot.Mission_No = 0;
    Mission[0].Type = 0;
  }
  // Scripted values left unused would otherwise be drawn by the next test.
  void TearDown() override { clear_random_script(); }
  // A switched-on object, as a loaded world has it.
  static i32 add(i32 type = 10) {
    i32 o = wb_add_object(3, 1, type);
    Object_Active[o] = 1;
    Object_Parent[o] = ROOT_PARENT;
    return o;
  }
  // A ship the player flies: turns, has a weapon in slot 0 ready to fire.
  i32 add_player_ship() {
    i32 s = add(151);
    Object_Class[s] = 6;
    // A turn angle above 0 makes the update loop treat the ship as a moving object, not a fixed
    // one.
    Object_Max_Turn_Angle[s] = 100;
    Object_Energy[s] = Object_Max_Energy[s] = 500;
    Object_Weapon_Slot[s] = 0;
    Object_Ammo[s][0] = 10;
    Object_Reload_Delay[s] = 30;
    // Last fired at 0 with a reload of 30, so at time 1000 the weapon is ready.
    Object_Last_Fire_Time[s][0] = 0;
    Player_Object = static_cast<u32>(s);
    return s;
  }
};

TEST_F(GameFrame, TakesAtMostTwoPendingStepsAndOnlyTheLowByte) {
  struct Case {
    // The count taken is the low byte, capped at two. For 0x102 the low byte is 2, so both go and
    // 0x100 stays behind.
    i32 pending, taken, left;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {5, 2, 3}, {0x102, 2, 0x100}};
  for (const Case &c : cases) {
    Pending_Steps = c.pending;
    EXPECT_EQ(game_frame_prologue(), c.taken) << c.pending;
    EXPECT_EQ(Pending_Steps.load(), c.left) << c.pending;
  }
}

TEST_F(GameFrame, StepsAddedByAnotherThreadAreNeverLost) {
  // The timer thread adds steps as it does, up to five waiting, while
  // frames take them; every step added is taken or still waiting.
  constexpr i32 ADDED = 20000;
  std::atomic<bool> go{false};
  // The thread spins until go is set, so that adding and taking overlap from the start.
  std::thread timer([&] {
    while (!go) {
    }
    for (i32 k = 0; k < ADDED;) {
      i32 n = Pending_Steps.load();
      // The exchange fails if a frame took steps after the load, or spuriously as the weak form
      // may. Only a success advances k, so exactly ADDED steps go in.
      if (n < 5 && Pending_Steps.compare_exchange_weak(n, n + 1)) k++;
    }
  });
  // If taking steps overwrote an addition made in between, the total would never reach ADDED and
  // the loop below would not end.
  i64 taken = 0;
  go = true;
  while (taken < ADDED) taken += game_frame_prologue();
  timer.join();
  EXPECT_EQ(taken, ADDED);
  EXPECT_EQ(Pending_Steps.load(), 0);
}

TEST_F(GameFrame, AiThinksOnEverySecondStepWithItsShotBudget) {
  struct Case {
    u32 level, players;
    // With no players the budget in these rows is the level plus 5. At level 10 one player raises
    // it to 17 and two lower it to 10.
    i32 budget;
  } cases[] = {{3, 0, 8}, {10, 0, 15}, {10, 1, 17}, {10, 2, 10}, {0, 4, 4}};
  for (const Case &c : cases) {
    Pilot.Level = c.level;
    Nof_Player_In_Game = c.players;
    // Starting from 0 makes the first step the thinking one. The second brings the counter back to
    // 0 and leaves no budget.
    Ai_Step = 0;
    game_step(1);
    EXPECT_EQ(Ai_Step, 1);
    EXPECT_EQ(Ai_Shot_Budget, c.budget) << c.level << " " << c.players;
    game_step(1);
    EXPECT_EQ(Ai_Step, 0);
    EXPECT_EQ(Ai_Shot_Budget, 0);
  }
}

TEST_F(GameFrame, RandomAiTimerFiresAfterItsInterval) {
  Pilot.Level = 4;
  Ai_Random_Interval = 20;
  Ai_Random_Time = 1000;
  Game_Time = 1020;   // not past the interval yet
  game_step(1);
  EXPECT_EQ(Ai_Random_Tick, 0);
  // 21 ticks have passed, one more than the interval of 20. At exactly 20 the timer does not fire.
  Game_Time = 1021;
  script_random_values({30});
  game_step(1);
  EXPECT_EQ(Ai_Random_Tick, 1);
  EXPECT_EQ(Ai_Random_Time, 1021);
  // The scripted 30 at level 4 gives 120 ticks. A higher level shortens the wait: at 10 it would
  // be 30.
  EXPECT_EQ(Ai_Random_Interval, 30 * (12 - 4) / 2);
  game_after_steps();
  EXPECT_EQ(Ai_Random_Tick, 0);   // it lasts to the end of the frame's steps
}

TEST_F(GameFrame, FireRequestsWaitForTheReloadAndTheLastStep) {
  i32 s = add_player_ship();
  Service_Recorder rec;
  // Still reloading: every request is dropped.
  Object_Last_Fire_Time[s][0] = 990;
  // Only 10 of the 30 reload ticks have passed, so all three requests go at once instead of
  // waiting.
  Fire_Counter = 3;
  game_step(1);
  EXPECT_EQ(Fire_Counter.load(), 0);
  // Reloaded, on an earlier step of the frame: a coin decides.
  Object_Last_Fire_Time[s][0] = 0;
  Fire_Counter = 2;
  // A coin of 1 keeps both requests for a later step, and a coin of 0 uses up one.
  script_random_values({1});
  game_step(0);
  EXPECT_EQ(Fire_Counter.load(), 2);
  script_random_values({0});
  game_step(0);
  EXPECT_EQ(Fire_Counter.load(), 1);
  // On the frame's last step it goes without a coin.
  game_step(1);
  EXPECT_EQ(Fire_Counter.load(), 0);
  EXPECT_EQ(random_script_left(), 0);
  // Paused or switched off: requests stay.
  Fire_Counter = 1;
  Paused = 1;
  game_step(1);
  EXPECT_EQ(Fire_Counter.load(), 1);
  // Unpaused again first, so that the switched-off ship is the only thing holding the request.
  Paused = 0;
  Object_Active[s] = 0;
  game_step(1);
  EXPECT_EQ(Fire_Counter.load(), 1);
}

TEST_F(GameFrame, AWeaponSlotOutsideTheTablesFiresNothing) {
  i32 s = add_player_ship();
  Object_Weapon_Slot[s] = 7;
  Fire_Counter = 2;
  game_step(1);
  // The requests are dropped, not kept waiting for a slot that cannot fire.
  EXPECT_EQ(Fire_Counter.load(), 0);
  EXPECT_EQ(Object_Weapon_Slot[s], 7);
}

TEST_F(GameFrame, RaceInputDecaysTowardZero) {
  add_player_ship();
  Mission[0].Type = 1;
  Net_Game_State = 3;
  // The fixture's map view takes no keys in the step, so the decay needs another view.
  Current_View = 3;
  struct Case {
    // Each step keeps 70 percent, rounded toward zero: -3 gives -2.1 and so -2. Rounding down
    // would leave -1 stuck at -1 for good.
    i32 in, out;
  } cases[] = {{100, 70}, {-100, -70}, {1, 0}, {-1, 0}, {-3, -2}, {0, 0}};
  for (const Case &c : cases) {
    Pitch_Input = c.in;
    game_step(1);
    EXPECT_EQ(Pitch_Input, c.out) << c.in;
  }
}

TEST_F(GameFrame, NoShipIsRefilledOrFiredAsObjectZero) {
  GamLogic = 8;
  // Player_Object 0 means no ship. Taken as an index, it would refill this object from 5 to 900.
  Object_Energy[0] = 5;
  Object_Max_Energy[0] = 900;
  Fire_Counter = 1;
  game_step(1);
  game_after_steps();
  EXPECT_EQ(Object_Energy[0], 5);
  EXPECT_EQ(Fire_Counter.load(), 1);
  // A live ship in game logic 8 keeps its full energy.
  i32 s = add_player_ship();
  Object_Energy[s] = 20;
  game_after_steps();
  EXPECT_EQ(Object_Energy[s], 500);
}

TEST_F(GameFrame, NearestDirtAloneStaysSwitchedOn) {
  i32 far = add(119), near = add(119), big = add(119);
  for (i32 o : {far, near, big}) Object_Class[o] = 1;
  Write_Position[far][2] = 9000;
  Write_Position[near][2] = 3000;
  Write_Position[big][2] = 5000;
  Write_Rayon[big] = 2500;   // 5000 - 2500 is nearer than 3000
  for (i32 k = 0; k < 3; k++) View_Position[k] = 0;
  // The argument 1 forces a choice at once, while 0 waits until more than 18 ticks have passed
  // since the last one.
  select_nearest_dirt(1);
  EXPECT_EQ(Object_Active[big], 1);
  EXPECT_EQ(Object_Active[near], 0);
  EXPECT_EQ(Object_Active[far], 0);
  // Within 18 ticks of the last choice nothing changes.
  Write_Rayon[big] = 0;
  Game_Time = Game_Time.load() + 18;
  select_nearest_dirt(0);
  EXPECT_EQ(Object_Active[big], 1);
  Game_Time = Game_Time.load() + 1;
  select_nearest_dirt(0);
  // Near was switched off by the first choice, so objects that are off still take part in the next
  // one.
  EXPECT_EQ(Object_Active[near], 1);
  EXPECT_EQ(Object_Active[big], 0);
  // In an intro scene every dirt object goes off.
  GamLogic = 7;
  select_nearest_dirt(1);
  EXPECT_EQ(Object_Active[near], 0);
}

TEST_F(GameFrame, ActiveListHoldsTheObjectsSwitchedOnInOrder) {
  i32 a = add(), b = add(), c = add();
  Object_Active[b] = 0;
  build_active_object_list();
  ASSERT_EQ(Nof_Active_Object, 2u);
  // The list holds object indexes without gaps: b is left out and c moves up to entry 1.
  EXPECT_EQ(Active_Object_List[0], static_cast<u32>(a));
  EXPECT_EQ(Active_Object_List[1], static_cast<u32>(c));
}

TEST_F(GameFrame, TimedRemovalOfFixedObjects) {
  i32 fixed = add(), turning = add();
  for (i32 o : {fixed, turning}) {
    Object_Strategy[o] = STRATEGY_TIMED;
    // Removal comes when the clock reaches this time, not after it: still on at 1009, off at 1010.
    Object_Strategy_Time[o] = 1010;
  }
  Object_Max_Turn_Angle[turning] = 10;
  Game_Time = 1009;
  // The update walks this list, so it is rebuilt before each call.
  build_active_object_list();
  update_all_objects();
  EXPECT_EQ(Object_Active[fixed], 1);
  Game_Time = 1010;
  build_active_object_list();
  update_all_objects();
  EXPECT_EQ(Object_Active[fixed], 0);
  EXPECT_EQ(Object_Active[turning], 1);   // it is updated as a moving object instead
}

TEST_F(GameFrame, TeleporterRegenerationAddsHundredthsAndKeepsTheRest) {
  i32 t = add(138);
  First_System_Object = 2;
  Object_Max_Turn_Angle[t] = 10;
  Object_Max_Energy[t] = 1000;
  Object_Energy[t] = 100;
  Object_Player_No[t] = static_cast<u8>(Local_Player);
  Simulation_Started = 1;
  Object_Regeneration[t] = 4;   // 100 per 900 steps: 11 hundredths a step
  Object_Regeneration_Sum[t] = 0;
  for (i32 k = 0; k < 9; k++) {
    build_active_object_list();
    update_all_objects();
  }
  EXPECT_EQ(Object_Regeneration_Sum[t], 99);
  EXPECT_EQ(Object_Energy[t], 100);
  build_active_object_list();
  update_all_objects();
  // The tenth step brings the sum to 110 hundredths: one whole point goes to the energy and 10
  // stay for later steps.
  EXPECT_EQ(Object_Energy[t], 101);
  EXPECT_EQ(Object_Regeneration_Sum[t], 10);
  // A class outside the table regenerates nothing.
  Object_Regeneration[t] = 5;
  build_active_object_list();
  update_all_objects();
  EXPECT_EQ(Object_Regeneration_Sum[t], 10);
}

struct MissionStart : GameFrame {};

TEST_F(MissionStart, GameLogicFromTheMissionKindAndTheViewLogic) {
  // The mission kind decides first, and view logic matters only for some kinds: kind 0 gives logic
  // 0 at view logic 5 but 8 at 1, while kind 1 keeps logic 1. State 26 overrides both with logic
  // 7. The rows with logic 8 start without a player ship.
  struct Case {
    u32 kind, view_logic;
    i32 state;
    i32 logic;
    bool ship;
    i32 brackets, info;
  } cases[] = {
      {0, 5, 28, 0, true, 1, 1},  {0, 1, 28, 8, false, 1, 1}, {2, 3, 28, 8, false, 1, 1},
      {1, 1, 28, 1, true, 1, 1},  {4, 5, 28, 4, true, 1, 0},  {5, 5, 28, 5, true, 0, 0},
      {6, 0, 28, 8, false, 1, 1}, {3, 5, 28, 0, true, 1, 1},  {9, 5, 28, 0, true, 1, 1},
      {2, 5, 26, 7, true, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " view logic " << c.view_logic << " state " << c.state);
    // Each row needs a new world, because start_game changes the player's ship and the mission
    // kind.
    wb_reset_world();
    i32 s = add_player_ship();
    Mission[0].Type = c.kind;
    Pilot.View_Logic[0] = Pilot.View_Logic[1] = c.view_logic;
    Background_Loop_State = c.state;
    start_game(1);
    EXPECT_EQ(GamLogic, c.logic);
    EXPECT_EQ(Player_Object, c.ship ? static_cast<u32>(s) : 0u);
    EXPECT_EQ(Show_Target_Brackets, c.brackets);
    EXPECT_EQ(Show_Target_Info, c.info);
    EXPECT_LE(Mission[0].Type, 8u);   // a kind beyond 8 is stored back as 0
    EXPECT_EQ(Frame_No, 5u);
    EXPECT_EQ(Pending_Steps.load(), 1);
    EXPECT_EQ(Pilot.Level, 10u);
    EXPECT_EQ(Seconds_Since_Start, 0u);
    EXPECT_EQ(Last_Second_Time, Game_Time.load());
  }
}

TEST_F(MissionStart, ViewLogicOutOfRangeBecomesOne) {
  // Game logic 0 reads the first entry and 1 the second. Out-of-range values such as 6 become 1.
  struct Case {
    u32 first, second;
    i32 logic, want;
  } cases[] = {{4, 2, 0, 4}, {4, 2, 1, 2}, {6, 2, 0, 1}, {0, 0x7FFFFFFF, 1, 1}};
  for (const Case &c : cases) {
    Pilot.View_Logic[0] = c.first;
    Pilot.View_Logic[1] = c.second;
    GamLogic = c.logic;
    get_view_logic();
    EXPECT_EQ(View_Logic, c.want);
  }
}

TEST_F(MissionStart, ClearingThePlayersShipLeavesObjectZeroAlone) {
  Player_Object = 0;
  Object_Min_Y[0] = 77;
  Object_Last_Fire_Time[0][0] = 5;
  Player[Local_Player].Score_Block[SCORE_SHOTS_FIRED] = 12;
  clear_player_ship_state();
  EXPECT_EQ(Object_Min_Y[0], 77);
  EXPECT_EQ(Object_Last_Fire_Time[0][0], 5);
  EXPECT_EQ(Player[Local_Player].Score_Block[SCORE_SHOTS_FIRED], 0u);   // the player's state still resets
  i32 s = add_player_ship();
  // Slot 2 is not the weapon in use, which shows that clearing goes beyond the selected slot.
  Object_Last_Fire_Time[s][2] = 40;
  clear_player_ship_state();
  // As a signed number this is -2147483647, one above the lowest i32.
  EXPECT_EQ(Object_Min_Y[s], static_cast<i32>(0x80000001u));
  EXPECT_EQ(Object_Last_Fire_Time[s][2], 0);
}

}  // namespace
