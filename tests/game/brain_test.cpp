// The AI step: the strategy table, the target upkeep and aim before each
// step, and the steps of weapon objects in flight.
#include "ai_fixture.h"
#include "core/angles.h"
#include "game/ai.h"
#include "game/ai_steps.h"
#include <map>

#include "game/orders.h"
#include "support/recorder.h"
#include "world/strategies.h"

namespace {

// Object type numbers, given to add() or written into Object_Type_No. They have to agree with the
// type tables, as the behaviour tested depends on them.
constexpr i32 FIGHTER = 151, UNIT_GATE = 135, MINE = 93, MAG_BOMB_WEAPON = 109, ELECTRIC_DETONATER_WEAPON = 82,
              MISSILE = 100, EXPLOSION = 1;

TEST(StrategyTable, EveryNumberRunsItsStep) {
  // Three kinds of entry are told apart: a number with a step, a known number whose step is
  // nullptr (3, 44, 47 and 49), and a number missing from the map, for which the default-setting
  // step is expected. A new strategy needs its line here or the loop fails on it.
  std::map<i32, Strategy_Step_Fn> expected = {
      {0, step_pending_attack},   {1, step_slow_homing},      {2, step_homing_weapon},     {3, nullptr},
      {4, step_waypoints},        {5, step_guard},            {6, step_patrol},            {9, step_dogfight},
      {10, step_keep_station},    {11, step_break_off},       {13, step_evade},            {15, step_fly_past},
      {16, step_race},            {17, step_debris},          {18, step_hold_and_fire},    {20, step_speed_cycling},
      {21, step_race_climb},      {22, step_formation},       {23, step_approach_tail},
      {24, step_return_to_playground}, {26, step_chase},      {27, step_race_reverse},     {28, step_stay},
      {29, step_go_to_point},     {30, step_local_teleporter}, {31, step_back_off},        {32, step_lay_mag_bomb},
      {33, step_area_shot},       {34, step_reverse_after_shot}, {35, step_kamikaze},      {36, step_lay_mines},
      {37, step_gate_jammer},     {38, step_energy_drain},    {39, step_straight_shot},    {40, step_stuck_mag_bomb},
      {41, step_probe},           {42, step_mine},            {43, step_electric_arc},     {44, nullptr},
      {45, step_shock_wave},      {46, step_stand_and_fight}, {47, nullptr},               {48, step_blade_charge},
      {49, nullptr},              {50, step_timed_object},
  };
  // Runs over the whole range of a u8, the width in which the tests store a strategy, so that no
  // stored value can index past the table.
  for (i32 s = 0; s < 256; ++s) {
    auto it = expected.find(s);
    Strategy_Step_Fn want = it == expected.end() ? set_default_strategy : it->second;
    EXPECT_EQ(ai_step_of(s), want) << "strategy " << s;
  }
}

class Brain : public AiWorld {
 protected:
  i32 ship, enemy;
  // The ship of fleet 1 faces an enemy of fleet 0 that stands 3000 straight ahead along +z. The 1
  // given to set_target makes it a forced target, as an order would.
  void SetUp() override {
    AiWorld::SetUp();
    ship = add(FIGHTER, 1);
    Object_Range[ship] = 10000;
    Object_Max_Speed[ship] = 500;
    enemy = add(FIGHTER, 0, 0, 0, 3000);
    set_target(ship, enemy, 1);
  }
};

TEST_F(Brain, UnitStrategyWithoutStepTakesItsDefault) {
  // These numbers are absent from the table above. Strategy and combat mode are written again in
  // each round because the step replaces the strategy.
  for (i32 s : {7, 8, 12, 14, 19, 25, 51, 255}) {
    Object_Strategy[ship] = (u8)s;
    Object_Combat_Mode[ship] = 2;
    execute_strategy(ship);
    EXPECT_EQ(Object_Strategy[ship], STRATEGY_STAY) << s;
  }
}

TEST_F(Brain, TargetUpkeepDropsAHiddenEnemyAndKeepsAHiddenAlly) {
  Object_Strategy[ship] = STRATEGY_DOGFIGHT;
  // A speed other than 0 is set first, so that the 0 expected below proves that the follow-up
  // really stopped the ship.
  Object_Desired_Speed[ship] = 900;
  Object_Targetable[enemy] = 0;
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], 0) << "a cloaked enemy is dropped";
  // The type's follow-up is to stay (28), whose step in the same AI step
  // takes the standard strategy and holds.
  EXPECT_EQ(Object_Strategy[ship], STRATEGY_HOLD_AND_FIRE) << "and the type's follow-up runs";
  EXPECT_EQ(Object_Desired_Speed[ship], 0);

  // The same hidden state as before, but on a unit of the ship's own fleet: being untargetable
  // matters for enemies only.
  i32 ally = add(FIGHTER, 1, 0, 0, 2000);
  Object_Targetable[ally] = 0;
  set_target(ship, ally, 1);
  Object_Strategy[ship] = STRATEGY_DOGFIGHT;
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], ally);
  EXPECT_EQ(Object_Distance[ship], 2000) << "measured";

  // Being inactive, unlike being hidden, ends the hold on an ally too.
  Object_Active[ally] = 0;
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], 0) << "a switched-off ally is dropped";
}

TEST_F(Brain, UpkeepSkippedForFlightsThatNeverLetGo) {
  Object_Active[enemy] = 0;
  // Slow homing, straight shot and stuck magnetic bomb. With the target switched off, any strategy
  // that runs the upkeep would lose it.
  for (i32 s : {1, 39, 40}) {
    set_target(ship, enemy, 1);
    Object_Strategy[ship] = (u8)s;
    // These three steps compare the flown distance with the range, so it is put back to 0 to keep
    // the flight from ending during the test.
    Object_Distance[ship] = 0;
    execute_strategy(ship);
    EXPECT_EQ(Object_Target[ship], enemy) << s;
  }
  Player_Object = (u32)ship;
  // A dogfight does run the upkeep, so here the target survives only through the pairing of
  // Player_Object with GamLogic 8. With GamLogic 0 the same ship and the same switched-off target
  // part.
  Object_Strategy[ship] = STRATEGY_DOGFIGHT;
  GamLogic = 8;
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], enemy) << "the player's ship in a game without one";
  GamLogic = 0;
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], 0);
}

TEST_F(Brain, NoTargetTakesTheFollowUp) {
  // The forced flag is set although there is no target; the step has to clear it as well, or the
  // ship would go on holding an order to attack nothing.
  set_target(ship, 0, 1);
  Object_Strategy[ship] = STRATEGY_CHASE;
  execute_strategy(ship);
  EXPECT_EQ(Object_Forced_Target[ship], 0);
  // A chase falls back to a pending attack order (0), whose step returns
  // the unit to its standard strategy.
  EXPECT_EQ(Object_Strategy[ship], STRATEGY_HOLD_AND_FIRE) << "a chase falls back to a pending attack order";
}

TEST_F(Brain, ABadTargetCountsAsNone) {
  // The second value equals the object count, the first number past the end, where a check that is
  // off by one would let it through; the last one lies far beyond it.
  for (i32 bad : {1, (i32)Nof_Universe_Object, 4999, 123456}) {
    Object_Target[ship] = bad;
    Object_Forced_Target[ship] = 0;
    Object_Strategy[ship] = STRATEGY_CHASE;
    execute_strategy(ship);
    EXPECT_EQ(Object_Target[ship], 0) << bad;
  }
  Object_Target[ship] = 4999;
  Object_Strategy[ship] = STRATEGY_SLOW_HOMING;
  Object_Strategy_Time[ship] = 0;
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], 0) << "a slow homing object, which skips the upkeep, forgets it too";
}

TEST_F(Brain, AimErrorByStrategy) {
  // A step that lets the aim wander draws three random numbers. Strategies 35 and 48 do not wander
  // even against a radius of 400, homing weapons (2) begin at radius 4, and 9 and 26 wander
  // against small targets as well.
  struct Case {
    i32 strategy, radius;
    bool wanders;
  } cases[] = {{35, 400, false}, {48, 400, false}, {2, 3, false}, {2, 4, true}, {9, 3, true}, {26, 1, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "strategy " << c.strategy << " radius " << c.radius);
    Write_Rayon[enemy] = c.radius;
    Object_Strategy[ship] = (u8)c.strategy;
    set_target(ship, enemy, 1);
    // Cleared for each case so that the drift left by the one before cannot influence this one.
    Object_Aim_Offset[ship][0] = Object_Aim_Offset[ship][1] = Object_Aim_Offset[ship][2] = 0;
    script_random_values({1, 1, 1});
    execute_strategy(ship);
    // The scripted draws serve as the probe: none left means the aim drifted, all three left means
    // it was not touched.
    EXPECT_EQ(random_script_left(), c.wanders ? 0 : 3);
    // Draws left over from a case without drift would otherwise be served to the next case and
    // spoil its count.
    clear_random_script();
  }
}

TEST_F(Brain, DistanceKeptExceptForHomingWeapons) {
  Object_Strategy[ship] = STRATEGY_DOGFIGHT;
  execute_strategy(ship);
  EXPECT_EQ(Object_Distance[ship], 3000);
  EXPECT_EQ(Target_Distance, 3000);
  Object_Strategy[ship] = STRATEGY_HOMING_WEAPON;
  // For a homing weapon Object_Distance holds the length flown so far, not the gap to the target.
  // The upkeep must leave the 77 alone, or the checks on the start and end of the flight would
  // work on the wrong figure.
  Object_Distance[ship] = 77;
  execute_strategy(ship);
  EXPECT_EQ(Object_Distance[ship], 77) << "a homing weapon counts its flight";
}

TEST_F(Brain, UnarmedAimsStraightAtTheTarget) {
  // A range of 0 stands for a ship without weapons, for which no lead is worked out.
  Object_Range[ship] = 0;
  Object_Strategy[ship] = STRATEGY_DOGFIGHT;
  Object_Previous_Position[enemy][0] = -5000;   // a fast target: a lead would aim aside
  // Values other than 0 go in first, so that the zeros below show the angles were really computed.
  Point_Yaw = 1234;
  Point_Pitch = 4321;
  execute_strategy(ship);
  EXPECT_EQ(Point_Yaw, 0) << "straight ahead along +z";
  EXPECT_EQ(Point_Pitch, 0);
}

TEST_F(Brain, GateRetargetOneStepInEight) {
  // At 100 the gate is nearer than both fighters, so a plain search for the nearest enemy would
  // pick it again. The fighter at 9000 is there to show that the nearer one at 3000 wins among
  // those that are no gates.
  i32 gate = add(UNIT_GATE, 0, 0, 0, 100);
  i32 other = add(FIGHTER, 0, 0, 0, 9000);
  // Retargeting needs three things together: Contr at 1, an unforced target that is a gate, and a
  // draw of 0. The rest of the test takes them away one at a time.
  Fleet[1].Contr = 1;
  Object_Strategy[ship] = STRATEGY_CHASE;
  Object_Target[ship] = gate;   // an unforced choice
  Object_Forced_Target[ship] = 0;
  script_random_values({3});
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], gate) << "draw 3: keeps the gate";
  script_random_values({0});
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], enemy) << "draw 0: the nearest non-gate enemy";
  EXPECT_EQ(Object_Distance[ship], 3000) << "measured to the new target";
  (void)other;

  set_target(ship, gate, 1);
  script_random_values({0});
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], gate) << "an order's forced target stays";
  EXPECT_EQ(random_script_left(), 1) << "and nothing is drawn";
  // The unused draw has to go before the next script is set.
  clear_random_script();
  // Target and draw are now right for a change, so only Contr at 0 can be what keeps the gate.
  Fleet[1].Contr = 0;
  Object_Forced_Target[ship] = 0;
  script_random_values({0});
  execute_strategy(ship);
  EXPECT_EQ(Object_Target[ship], gate) << "a player's fleet never retargets";
}

class Weapons : public AiWorld {
 protected:
  i32 shooter, target, shot;
  // The target stands 10000 straight ahead of a shot that starts where its shooter is. The range
  // of 20000 sets the ends tested below: a straight shot stops at 20000 flown, homing and slow
  // homing objects at 20000 + 2000.
  void SetUp() override {
    AiWorld::SetUp();
    shooter = add(FIGHTER, 1);
    target = add(FIGHTER, 0, 0, 0, 10000);
    shot = add(MISSILE, 1, 0, 0, 0);
    Object_Shooter[shot] = (i16)shooter;
    Object_Range[shot] = 20000;
    Object_Max_Speed[shot] = 1000;
    Object_Desired_Speed[shot] = 700;
    // The age of a shot is counted from its scan time, so the tests on lifetime move the clock or
    // this field.
    Object_Scan_Time[shot] = NOW;
    Object_Strategy_Time[shot] = NOW;
    set_target(shot, target, 1);
    Object_Player_No[shot] = 0;
  }
};

TEST_F(Weapons, HomingWeaponHoldsItsCourseForItsFirst2000) {
  Object_Strategy[shot] = STRATEGY_HOMING_WEAPON;
  Write_Position[target][0] = 5000;   // off to one side
  // 77 is a marker: while it stays the step has not steered. At 1999 flown it must remain, at 2000
  // it must give way to the yaw just aimed.
  Object_Desired_Yaw[shot] = 77;
  Object_Distance[shot] = 1999;
  execute_strategy(shot);
  EXPECT_EQ(Object_Desired_Yaw[shot], 77);
  EXPECT_EQ(Object_Desired_Speed[shot], 700);
  Object_Distance[shot] = 2000;
  execute_strategy(shot);
  EXPECT_NE(Object_Desired_Yaw[shot], 77);
  EXPECT_EQ(Object_Desired_Yaw[shot], Point_Yaw);
}

TEST_F(Weapons, HomingSpeedByDistance) {
  const i32 m = 1000;
  // The bands are multiples of the shot's top speed M, here 1000, and each includes its upper end.
  // Inside a band the speed is the target's speed without its sign plus 2000, 1000 or 500, cut to
  // M. At 4001 against -100 that is 2100, cut to 1000; at 2000 against 300 it is 800.
  struct Case {
    i32 d, target_speed, expected;
  } cases[] = {
      {8001, 0, m},           // beyond 8M: full speed
      {8000, 0, m},           // within 8M: v + 2000, cut to M
      {4001, -100, m},        // |v| counts
      {4000, 0, m},           // within 4M: v + 1000 = M
      {4000, -200, m},        // 1200 cut to M
      {2000, 0, 500},         // within 2M: v + 500
      {2000, 300, 800},
      {600, 0, 500},          // never below 500
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "D " << c.d << " v " << c.target_speed);
    Object_Strategy[shot] = STRATEGY_HOMING_WEAPON;
    // 5000 flown lies past the first 2000, in which the shot does not steer, and well short of the
    // end at 22000.
    Object_Distance[shot] = 5000;
    Write_Position[target][2] = c.d;
    Object_Speed[target] = c.target_speed;
    execute_strategy(shot);
    EXPECT_EQ(Object_Desired_Speed[shot], c.expected);
  }
  // The lower bounds of the middle bands: M >> 1 and M >> 2 over a slow target.
  Object_Max_Speed[shot] = 40000;
  // With M at 40000 the sums for a resting target, 2000 and 1000, fall under the floors of M/2 and
  // M/4, so 160001 away gives 20000 and 80001 gives 10000. At 80000 the nearest band begins and
  // its own floor of 500 holds.
  struct Band {
    i32 d, expected;
  } bands[] = {{4 * 40000 + 1, 20000}, {2 * 40000 + 1, 10000}, {2 * 40000, 500}};
  for (const Band &b : bands) {
    Write_Position[target][2] = b.d;
    Object_Speed[target] = 0;
    execute_strategy(shot);
    EXPECT_EQ(Object_Desired_Speed[shot], b.expected) << b.d;
  }
}

TEST_F(Weapons, HomingWeaponBurstsOnArrival) {
  Object_Strategy[shot] = STRATEGY_HOMING_WEAPON;
  Object_Distance[shot] = 5000;
  // 499 counts as arrived; the table of speeds above still has the shot flying at 600.
  Write_Position[target][2] = 499;
  Service_Recorder rec;
  execute_strategy(shot);
  EXPECT_EQ(Object_Active[shot], 0);
  EXPECT_EQ(rec.count("queue_unit_removed_event"), 1);
}

TEST_F(Weapons, MagneticBombSticksInsteadOfBursting) {
  // The setting is that of the burst test except for the type, so the type alone decides between
  // bursting and sticking.
  Object_Type_No[shot] = MAG_BOMB_WEAPON;
  Object_Strategy[shot] = STRATEGY_HOMING_WEAPON;
  Object_Distance[shot] = 5000;
  Write_Position[target][2] = 499;
  execute_strategy(shot);
  EXPECT_EQ(Object_Active[shot], 1);
  EXPECT_EQ(Object_Strategy[shot], STRATEGY_STUCK_MAG_BOMB);
  // Then it waits for 2730 ticks after its firing.
  Object_Parent[shot] = (i16)target;
  // The last tick of its life: 2730 after the firing it is still there, at 2731 it goes.
  set_time(NOW + 2730);
  execute_strategy(shot);
  EXPECT_EQ(Object_Desired_Speed[shot], 0) << "stuck to what it hit";
  EXPECT_EQ(Object_Active[shot], 1);
  set_time(NOW + 2731);
  execute_strategy(shot);
  EXPECT_EQ(Object_Active[shot], 0);
}

TEST_F(Weapons, DriftingMagneticBombSlowsAtTheEndOfItsRange) {
  Object_Strategy[shot] = STRATEGY_STUCK_MAG_BOMB;
  // No parent is set, so this bomb drifts rather than sticks. One unit short of 20000 + 2000 it
  // keeps its 700, and from there on it crawls at 10.
  Object_Distance[shot] = 21999;
  execute_strategy(shot);
  EXPECT_EQ(Object_Desired_Speed[shot], 700);
  Object_Distance[shot] = 22000;
  execute_strategy(shot);
  EXPECT_EQ(Object_Desired_Speed[shot], 10);
}

TEST_F(Weapons, HomingWeaponAtTheEndOfItsRange) {
  // All rows have flown 22000, the range plus 2000. Bursting and vanishing both leave strategy 2,
  // an inactive object and one removal event; the magnetic bomb alone lives on, with strategy 40
  // and no event.
  struct Case {
    const char *why;
    i32 type, target_distance;
    bool has_target;
    i32 strategy_after;
    u8 active_after;
  } cases[] = {
      {"near its target it bursts", MISSILE, 1999, true, 2, 0},
      {"far from it it vanishes", MISSILE, 2000, true, 2, 0},
      {"a magnetic bomb drifts on", MAG_BOMB_WEAPON, 1000, true, 40, 1},
      {"without a target it vanishes", MISSILE, 0, false, 2, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // The case before may have switched the shot off or changed its type, so the fixture is built
    // again.
    SetUp();
    Object_Type_No[shot] = c.type;
    Object_Strategy[shot] = STRATEGY_HOMING_WEAPON;
    Object_Distance[shot] = 22000;
    Write_Position[target][2] = c.target_distance;
    if (!c.has_target) set_target(shot, 0, 1);
    Service_Recorder rec;
    execute_strategy(shot);
    EXPECT_EQ(Object_Strategy[shot], c.strategy_after);
    EXPECT_EQ(Object_Active[shot], c.active_after);
    EXPECT_EQ(rec.count("queue_unit_removed_event"), c.active_after ? 0 : 1);
  }
}

TEST_F(Weapons, SlowHomingObject) {
  Object_Strategy[shot] = STRATEGY_SLOW_HOMING;
  Write_Position[target][0] = 10000;
  Object_Active[target] = 0;   // it chases where the target was, never letting go
  Object_Desired_Yaw[shot] = 77;
  // 45 ticks since the last turn is one too few; at 46 it steers and stamps the time anew, which
  // starts the next wait.
  Object_Strategy_Time[shot] = NOW - 45;
  execute_strategy(shot);
  EXPECT_EQ(Object_Desired_Yaw[shot], 77) << "not before 46 ticks";
  Object_Strategy_Time[shot] = NOW - 46;
  execute_strategy(shot);
  EXPECT_NE(Object_Desired_Yaw[shot], 77);
  EXPECT_EQ(Object_Strategy_Time[shot], NOW);
  EXPECT_EQ(Object_Target[shot], target);
  // The length flown ends the flight even though this object never loses its target.
  Object_Distance[shot] = 22000;
  execute_strategy(shot);
  EXPECT_EQ(Object_Active[shot], 0) << "gone at range + 2000";
}

TEST_F(Weapons, StraightShot) {
  Object_Strategy[shot] = STRATEGY_STRAIGHT_SHOT;
  // A straight shot ends at its bare range, without the further 2000 that homing objects get.
  Object_Distance[shot] = 19999;
  execute_strategy(shot);
  EXPECT_EQ(Object_Active[shot], 1);
  Object_Distance[shot] = 20000;
  Service_Recorder rec;
  execute_strategy(shot);
  EXPECT_EQ(Object_Active[shot], 0);
  EXPECT_EQ(rec.count("queue_unit_removed_event"), 1);

  i32 detonator = add(ELECTRIC_DETONATER_WEAPON, 1);
  Object_Strategy[detonator] = STRATEGY_STRAIGHT_SHOT;
  // Range and distance are equal, the same end condition as for the missile, but this type changes
  // into an arc in place and stays active.
  Object_Range[detonator] = 100;
  Object_Distance[detonator] = 100;
  Object_Scan_Time[detonator] = 0;
  execute_strategy(detonator);
  EXPECT_EQ(Object_Active[detonator], 1);
  EXPECT_EQ(Object_Strategy[detonator], STRATEGY_ELECTRIC_ARC) << "it becomes an arc";
}

TEST_F(Weapons, ProbeHoversAboveItsTarget) {
  Object_Strategy[shot] = STRATEGY_PROBE;
  Object_Range[shot] = 3000;
  Write_Position[shot][2] = 9000;
  Write_Rayon[target] = 50;
  // The target's matrix is the identity (the diagonal sits at 0, 4 and 8), so its own up direction
  // is the world's y and the hover height shows in that coordinate alone.
  for (int k = 0; k < 9; ++k) Object_Matrix[target][k] = (k % 4 == 0) ? (1 << 30) : 0;
  // The aim's three drift draws (no new drift), then the hover point's two.
  script_random_values({1, 1, 1, -30, 70});
  execute_strategy(shot);
  // The last two draws shift the point sideways: x is 0 - 30 and z is 10000 + 70. The height is 2
  // x 50 = 100 and is not drawn.
  EXPECT_EQ(Object_Destination[shot][0], -30);
  EXPECT_EQ(Object_Destination[shot][1], 100) << "twice the radius above";
  EXPECT_EQ(Object_Destination[shot][2], 10070);
  EXPECT_EQ(Object_Distance[shot], Target_Distance);
  EXPECT_EQ(Object_Active[shot], 1);
}

TEST_F(Weapons, ProbeEnds) {
  // Both limits are inclusive: the first row sits on each of them at once, 6000 = 2 x 3000 away
  // and 2730 ticks old, and survives. A shooter of -1 keeps the one from SetUp, while 4999 is a
  // number with no object behind it.
  struct Case {
    const char *why;
    i32 distance, scan_age, shooter;
    bool target;
    u8 active;
  } cases[] = {
      {"within twice its range it stays", 6000, 2730, -1, true, 1},
      {"beyond twice its range it bursts", 6001, 0, -1, true, 0},
      {"after 2730 ticks", 100, 2731, -1, true, 0},
      {"without a target", 100, 0, -1, false, 0},
      {"with a shooter that is no object", 100, 0, 4999, true, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    Object_Strategy[shot] = STRATEGY_PROBE;
    Object_Range[shot] = 3000;
    // The target stands at z 10000, so this puts the probe exactly c.distance in front of it.
    Write_Position[shot][2] = 10000 - c.distance;
    Object_Scan_Time[shot] = NOW - c.scan_age;
    if (c.shooter >= 0) Object_Shooter[shot] = (i16)c.shooter;
    if (!c.target) set_target(shot, 0, 1);
    Service_Recorder rec;
    execute_strategy(shot);
    EXPECT_EQ(Object_Active[shot], c.active);
    EXPECT_EQ(rec.count("queue_unit_removed_event"), c.active ? 0 : 1);
  }
}

class Mines : public AiWorld {
 protected:
  i32 mine;
  // The mine belongs to fleet 0, so the fighters of fleet 1 added by the tests are its enemies. It
  // starts without a target.
  void SetUp() override {
    AiWorld::SetUp();
    mine = add(MINE, 0);
    Object_Strategy[mine] = STRATEGY_MINE;
    Object_Range[mine] = 20000;
    Object_Max_Speed[mine] = 800;
  }
};

TEST_F(Mines, DriftsThenRestsThenSearches) {
  Object_Desired_Speed[mine] = 400;
  // Each step adds the current speed to the distance drifted: 1000, 2000, 3000. At 3000 the wanted
  // speed becomes 0.
  Object_Speed[mine] = 1000;
  Object_Distance[mine] = 1000;
  execute_strategy(mine);
  EXPECT_EQ(Object_Distance[mine], 2000);
  EXPECT_EQ(Object_Desired_Speed[mine], 400);
  execute_strategy(mine);
  EXPECT_EQ(Object_Distance[mine], 3000);
  EXPECT_EQ(Object_Desired_Speed[mine], 0) << "it stops at 3000";
  EXPECT_EQ(Nof_Target_Search, 0) << "still moving: no search";
  i32 victim = add(FIGHTER, 1, 0, 0, 5000);
  // The test runs no motion, so the mine is brought to rest by hand. The search starts only once
  // the actual speed is 0; a wanted speed of 0 is not enough.
  Object_Speed[mine] = 0;
  execute_strategy(mine);
  EXPECT_EQ(Object_Target[mine], victim);
  EXPECT_EQ(Nof_Target_Search, 1);
}

TEST_F(Mines, HomesInAndLetsGoOutOfRange) {
  i32 victim = add(FIGHTER, 1, 0, 0, 5000);
  set_target(mine, victim, 1);
  // The results fit half the target's speed without its sign plus 250: 300 gives 400, and -2000
  // gives 1250, cut to the mine's top speed of 800. A wanted speed that is already higher, such as
  // 600, is kept.
  struct Case {
    i32 desired, target_speed, expected;
  } cases[] = {{0, 0, 250}, {0, 300, 400}, {600, 0, 600}, {0, -2000, 800}};
  for (const Case &c : cases) {
    Object_Desired_Speed[mine] = c.desired;
    Object_Speed[victim] = c.target_speed;
    execute_strategy(mine);
    EXPECT_EQ(Object_Desired_Speed[mine], c.expected) << c.desired << " " << c.target_speed;
    EXPECT_EQ(Object_Desired_Yaw[mine], Point_Yaw);
  }
  // Exactly the mine's range, which already counts as out of reach.
  Write_Position[victim][2] = 20000;
  execute_strategy(mine);
  EXPECT_EQ(Object_Target[mine], 0);
}

TEST_F(Mines, NonUnitWithoutStepOnlyLogs) {
  i32 shield = add(EXPLOSION, 1);
  // A unit without a step would be given its default strategy here; an object that is no unit has
  // to keep its number.
  Object_Strategy[shield] = STRATEGY_COLLAPSING_SHIELD;
  execute_strategy(shield);
  EXPECT_EQ(Object_Strategy[shield], STRATEGY_COLLAPSING_SHIELD);
}

}  // namespace
