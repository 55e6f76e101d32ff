// The rationed target search, the holding unit's step with its firing
// windows, and the playground's border.
#include "ai_fixture.h"
#include "game/ai.h"
#include "game/orders.h"
#include "world/strategies.h"

namespace {

// Builds small worlds, calls the targeting and holding code directly, and checks the globals it
// leaves behind: target, strategy time, desired speed and angles, and the search counter. The
// Search tests place units with add and call search_target, so the order of the add calls matters,
// since it settles which enemy is met first. The Holding tests start from a turret that already
// has a target in range and run attack_target, which aims, chases, forgets the target or starts a
// search of its own.
constexpr i32 FIGHTER = 151, TURRET = 153, MINE = 93;

class Search : public AiWorld {};

TEST_F(Search, RationedPerWindowAndPerObject) {
  i32 enemy = add(FIGHTER, 0, 1000);
  std::vector<i32> mines;
  for (int k = 0; k < 16; ++k) {
    i32 m = add(MINE, 1);
    Object_Range[m] = 20000;
    mines.push_back(m);
  }
  for (i32 m : mines) search_target(m);
  for (int k = 0; k < 15; ++k) {
    EXPECT_EQ(Object_Target[mines[k]], enemy);
    EXPECT_EQ(Object_Forced_Target[mines[k]], enemy);
    EXPECT_EQ(Object_Strategy_Time[mines[k]], NOW);
  }
  EXPECT_EQ(Object_Target[mines[15]], 0) << "the sixteenth search of a window does nothing";
  // The refused search leaves the old time in place, so the age gate does not hold this mine back
  // once searches are available again.
  EXPECT_EQ(Object_Strategy_Time[mines[15]], 0);
  EXPECT_EQ(Nof_Target_Search, 15);
}

TEST_F(Search, StrategyAgeGatesTheSearch) {
  i32 enemy = add(FIGHTER, 0, 1000);
  i32 m = add(MINE, 1);
  Object_Range[m] = 20000;
  // The gate opens at an age of 183: 182 is the last age refused, and a refused call leaves the
  // time as it was.
  for (i32 age : {100, 182}) {
    Object_Strategy_Time[m] = NOW - age;
    search_target(m);
    EXPECT_EQ(Object_Target[m], 0) << age;
    EXPECT_EQ(Object_Strategy_Time[m], NOW - age);
  }
  Object_Strategy_Time[m] = NOW - 183;
  search_target(m);
  EXPECT_EQ(Object_Target[m], enemy);
  EXPECT_EQ(Object_Strategy_Time[m], NOW);
  // Only the accepted search is counted, so the two refused calls used up none of the ration.
  EXPECT_EQ(Nof_Target_Search, 1);
}

TEST_F(Search, LowestNumberedEnemyInRangeWins) {
  i32 m = add(MINE, 1);
  Object_Range[m] = 20000;
  i32 friendly = add(FIGHTER, 1, 10);
  i32 cloaked = add(FIGHTER, 0, 20);
  Object_Targetable[cloaked] = 0;
  i32 off = add(FIGHTER, 0, 30);
  Object_Active[off] = 0;
  // Added before the unit at 15000, so it would be chosen if a distance equal to the range were
  // enough.
  i32 far_away = add(FIGHTER, 0, 20000);   // the gap must be below the range
  i32 farther = add(FIGHTER, 0, 15000);
  i32 nearer = add(FIGHTER, 0, 500);
  search_target(m);
  // The unit at 15000 beats the one at 500 because it was added first; distance only decides
  // whether an enemy is in range.
  EXPECT_EQ(Object_Target[m], farther);
  (void)friendly, (void)far_away, (void)nearer;
  // A search with nothing to find still counts and restamps.
  i32 lonely = add(MINE, 2);
  // Allied with both fleets present, fleet 2 has no enemy left to find.
  Fleet[2].Ally[0] = Fleet[2].Ally[1] = 1;
  search_target(lonely);
  EXPECT_EQ(Object_Target[lonely], 0);
  EXPECT_EQ(Object_Strategy_Time[lonely], NOW);
  EXPECT_EQ(Nof_Target_Search, 2);
}

TEST_F(Search, ARaceShipNeverTakesItself) {
  // Every race ship is an enemy, its own fleet's included; the searcher is
  // the first one in number order, and a fleet that counts itself no ally
  // would see itself as an enemy too.
  constexpr i32 RACE_SHIP = 27;
  i32 racer = add(RACE_SHIP, 0, 0);
  Object_Range[racer] = 20000;
  search_target(racer);
  EXPECT_EQ(Object_Target[racer], 0) << "alone, it finds nothing";
  i32 rival = add(RACE_SHIP, 0, 5000);
  // The first search stamped the racer with NOW, so without this ageing the second call would be
  // refused.
  Object_Strategy_Time[racer] = NOW - 183;
  search_target(racer);
  EXPECT_EQ(Object_Target[racer], rival);
  // Far from the racers, with only itself in range.
  i32 loner = add(FIGHTER, 3, 200000);
  Fleet[3].Ally[3] = 0;
  Object_Range[loner] = 20000;
  search_target(loner);
  EXPECT_EQ(Object_Target[loner], 0);
}

// A window whose low end exceeds its high end runs through 0: 12288 to 4096 is the half turn
// around straight ahead, so 14336 and 2048 are inside and 8192 is not. Both ends belong to the
// window.
TEST_F(Search, AngleWindows) {
  struct Case {
    i32 a, lo, hi, inside;
  } cases[] = {
      {14336, 12288, 4096, 1}, {2048, 12288, 4096, 1}, {8192, 12288, 4096, 0}, {0, 12288, 4096, 1},
      {12288, 12288, 4096, 1}, {4096, 12288, 4096, 1}, {4097, 12288, 4096, 0}, {2000, 2000, 6000, 1},
      {6000, 2000, 6000, 1},   {1999, 2000, 6000, 0},  {6001, 2000, 6000, 0},  {5, 5, 5, 1},
      {6, 5, 5, 1},   // equal ends wrap: the whole turn
  };
  for (const Case &c : cases)
    EXPECT_EQ(in_angle_window(c.a, c.lo, c.hi), c.inside) << c.a << " in [" << c.lo << ", " << c.hi << "]";
}

// The size bounds x and z while the height bounds y, so 5000 is inside on x but outside on y.
TEST_F(Search, PlaygroundBorderIsInside) {
  Playground_Size = 5000;
  Playground_Height = 1000;
  struct Case {
    i32 x, y, z, outside;
  } cases[] = {{5000, 0, 0, 0},  {5001, 0, 0, 1},  {-5000, 0, 0, 0}, {-5001, 0, 0, 1}, {0, 1000, 0, 0},
               {0, 1001, 0, 1},  {0, -1001, 0, 1}, {0, 0, 5000, 0},  {0, 0, -5001, 1}, {0, 5000, 0, 1}};
  for (const Case &c : cases) {
    i32 p[3] = {c.x, c.y, c.z};
    EXPECT_EQ(outside_playground(p), c.outside) << c.x << " " << c.y << " " << c.z;
  }
  Playground_Size = Playground_Height = 0;
  i32 u = add(FIGHTER, 1, 1);
  EXPECT_EQ(object_outside_playground(u), 1) << "a playground of 0 leaves only its centre";
}

class Holding : public AiWorld {
 protected:
  i32 turret, target;
  void SetUp() override {
    AiWorld::SetUp();
    turret = add(TURRET, 1);
    Object_Range[turret] = 10000;
    Object_Firing_Cone[turret] = 500;
    i32 *w = Object_Firing_Angles[turret];
    // Both pairs describe the half turn centred on 0.
    w[0] = 12288, w[1] = 4096, w[2] = 12288, w[3] = 4096;
    target = add(FIGHTER, 0, 0, 0, 5000);
    set_target(turret, target, 1);
    // Distinctive values, so that AimsInRangeAndStops can recognise them in the desired yaw and
    // pitch.
    Point_Yaw = 111;
    Point_Pitch = 222;
    Pitch_Offset = Yaw_Offset = 0;
  }
};

TEST_F(Holding, AimsInRangeAndStops) {
  Object_Desired_Speed[turret] = 400;
  attack_target(turret);
  EXPECT_EQ(Object_Desired_Speed[turret], 0);
  EXPECT_EQ(Object_Desired_Yaw[turret], 111);
  EXPECT_EQ(Object_Desired_Pitch[turret], 222);
  EXPECT_EQ(Object_Target[turret], target);
}

TEST_F(Holding, TargetOutOfRange) {
  struct Case {
    const char *why;
    i32 mode, max_speed, target_left, strategy;
  } cases[] = {
      {"mode 1 forgets it", 1, 500, 0, 18},
      {"a unit that cannot move forgets it", 2, 0, 0, 18},
      {"a mobile unit chases", 2, 500, 1, 26},
      {"mode 3 chases too", 3, 500, 1, 26},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Each case needs a fresh turret and target, because the case before may have cleared the
    // target and changed the strategy.
    SetUp();
    // Twice the turret's range of 10000.
    Write_Position[target][2] = 20000;
    Object_Combat_Mode[turret] = (u8)c.mode;
    Object_Max_Speed[turret] = c.max_speed;
    Object_Strategy[turret] = STRATEGY_HOLD_AND_FIRE;
    attack_target(turret);
    EXPECT_EQ(Object_Target[turret], c.target_left ? target : 0);
    EXPECT_EQ(Object_Strategy[turret], c.strategy);
  }
}

TEST_F(Holding, WithoutTargetSearchesAndLevelsOff) {
  Object_Desired_Pitch[turret] = 300;
  set_target(turret, 0, 1);
  Write_Position[target][2] = 50000;   // nothing in range
  attack_target(turret);
  EXPECT_EQ(Object_Target[turret], 0);
  EXPECT_EQ(Object_Desired_Pitch[turret], 0);
  EXPECT_EQ(Nof_Target_Search, 1);
}

// Each axis is tested separately against the cone of 500, so 500 on both still passes. Offsets
// wrap at 16384: 15884 is -500 and inside, 15883 is -501 and outside.
TEST_F(Holding, ConeTest) {
  struct Case {
    i32 pitch, yaw, within;
  } cases[] = {{0, 0, 1}, {500, 500, 1}, {501, 0, 0}, {0, 501, 0}, {15884, 16383, 1}, {15883, 0, 0}, {8192, 0, 0}};
  for (const Case &c : cases) {
    Pitch_Offset = c.pitch;
    Yaw_Offset = c.yaw;
    EXPECT_EQ(aim_within_firing_cone(turret), c.within) << c.pitch << " " << c.yaw;
  }
}

}  // namespace
