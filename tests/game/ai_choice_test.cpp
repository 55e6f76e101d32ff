// The strategy choosers: the attack choice by weapon, type, current
// strategy and combat mode; the default and by-type choices; the evasive
// choice and the combat-mode change.
#include "ai_fixture.h"
#include "game/ai.h"
#include "game/orders.h"
#include "world/strategies.h"
#include "graphics/messages.h"
#include "support/scratch_dir.h"
#include "support/log_file.h"

namespace {

// Sets up one unit, usually with a target, calls a single strategy chooser and compares the
// strategy number it leaves in Object_Strategy. The choosers work on global arrays indexed by
// object, so a test writes type, weapon, speed, mode and old strategy there before the call.
// Random choices are fed through script_random_values, and the count of values left shows how many
// draws were made. Time stamps are compared with NOW, the fixed clock of the fixture.
constexpr i32 FIGHTER = 151, TURRET = 153, KAMIKAZE = 141, ANTI_TELEPORT = 142, LOCAL_TELEPORTER = 138,
              MINER = 140, WAR_SHIP = 16, PATROL_SHIP = 17, INTERCEPTED_SHIP = 19, CANNON = 21, EXPLOSION = 1;

// Gives the tests an attacker at the origin with its target on +z. The range of 10000 is why they
// use a distance of 5000 for in range and 50000 for out of range.
class Choosers : public AiWorld {
 protected:
  // A unit of fleet 1 with range 10000 and a target of fleet 0 at the
  // given distance (radii 0, so the gap is the distance).
  i32 attacker(i32 type, i32 target_distance) {
    i32 u = add(type, 1);
    Object_Range[u] = 10000;
    Object_Max_Speed[u] = 500;
    i32 t = add(FIGHTER, 0, 0, 0, target_distance);
    set_target(u, t, 1);
    return u;
  }
};

TEST_F(Choosers, AttackStrategyByWeaponTypeStrategyAndMode) {
  // The rows also fix which rule wins. Strategy 29 is kept by a fighter with weapon 0, but with
  // weapon 1 the same fighter gets 33, so the weapon comes before the current strategy. Likewise
  // the turret with weapon 9 gets 33 although it cannot move, where weapon 0 leaves it at 18.
  struct Case {
    const char *why;
    i32 type, weapon, max_speed, strategy, mode, distance, expected;
  } cases[] = {
      {"a ship in mode 2 chases", FIGHTER, 0, 500, 4, 2, 50000, 26},
      {"mode 3 as 2", FIGHTER, 0, 500, 4, 3, 5000, 26},
      {"mode 1 in range holds and fires", FIGHTER, 0, 500, 4, 1, 5000, 18},
      {"mode 1 out of range stays", FIGHTER, 0, 500, 4, 1, 50000, 28},
      {"a ship that cannot move holds", FIGHTER, 0, 0, 0, 2, 50000, 18},
      {"a ship going somewhere keeps going", FIGHTER, 0, 500, 29, 2, 5000, 29},
      {"a racer keeps racing", FIGHTER, 0, 500, 16, 2, 5000, 16},
      {"a mode outside 1..3 acts as 2", FIGHTER, 0, 500, 46, 7, 50000, 26},
      {"a turret that cannot move never chases", TURRET, 0, 0, 18, 2, 50000, 18},
      {"a mobile turret out of range chases", TURRET, 0, 500, 18, 2, 50000, 26},
      {"a turret in range holds", TURRET, 0, 500, 29, 2, 5000, 18},
      {"the electric field is not engaged", KAMIKAZE, 0, 500, 29, 2, 5000, 26},
      {"the gate jammer jams", ANTI_TELEPORT, 0, 500, 4, 1, 50000, 37},
      {"the teleporter serves in range", LOCAL_TELEPORTER, 0, 500, 4, 2, 5000, 30},
      {"the teleporter chases out of range", LOCAL_TELEPORTER, 0, 500, 4, 2, 50000, 26},
      {"a miner always chases", MINER, 0, 0, 29, 1, 5000, 26},
      {"a magnetic bomb is laid", FIGHTER, 21, 500, 29, 2, 5000, 32},
      {"a particle launcher fires from a standstill", FIGHTER, 1, 500, 29, 2, 5000, 33},
      {"an electric detonator likewise", TURRET, 9, 0, 18, 1, 50000, 33},
      {"a black hole likewise", FIGHTER, 10, 500, 4, 2, 5000, 33},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Rebuilds the world for each row, so units and targets of earlier rows cannot influence the
    // choice.
    SetUp();
    i32 u = attacker(c.type, c.distance);
    Object_Weapon[u] = (u8)c.weapon;
    Object_Max_Speed[u] = c.max_speed;
    Object_Strategy[u] = (u8)c.strategy;
    Object_Combat_Mode[u] = (u8)c.mode;
    // Old stamps, so that finding NOW afterwards proves the chooser wrote both.
    Object_Strategy_Time[u] = Object_Scan_Time[u] = 5;
    choose_attack_strategy(u);
    EXPECT_EQ(Object_Strategy[u], c.expected);
    EXPECT_EQ(Object_Strategy_Time[u], NOW);
    EXPECT_EQ(Object_Scan_Time[u], NOW);
  }
}

TEST_F(Choosers, AreaWeaponSteersToWhereTheTargetWas) {
  i32 u = attacker(FIGHTER, 5000);
  i32 t = Object_Target[u];
  Write_Position[t][0] = 123;
  Write_Position[t][1] = -456;
  Object_Weapon[u] = 10;
  // The destination is a copy of the target's position at the moment of the choice, which is why
  // the target is moved first; z keeps the 5000 given by attacker.
  choose_attack_strategy(u);
  EXPECT_EQ(Object_Destination[u][0], 123);
  EXPECT_EQ(Object_Destination[u][1], -456);
  EXPECT_EQ(Object_Destination[u][2], 5000);
}

TEST_F(Choosers, StoredModeZeroDrawsAtEveryChoice) {
  i32 u = attacker(FIGHTER, 50000);
  Object_Combat_Mode[u] = 0;
  Object_Strategy[u] = STRATEGY_WAYPOINTS;
  // One value is drawn for each choice and stands in for the mode. The stored 0 is not replaced by
  // it, otherwise the second call would act on 1 again and leave the 2 unused.
  script_random_values({1, 2});
  choose_attack_strategy(u);
  EXPECT_EQ(Object_Strategy[u], STRATEGY_STAY);   // drawn 1: out of range, stay
  choose_attack_strategy(u);
  EXPECT_EQ(Object_Strategy[u], STRATEGY_CHASE);   // drawn 2: chase
  EXPECT_EQ(Object_Combat_Mode[u], 0);
  EXPECT_EQ(random_script_left(), 0);
}

TEST_F(Choosers, NonUnitIsOnlyStamped) {
  i32 o = add(EXPLOSION, 1);
  Object_Strategy[o] = STRATEGY_WAYPOINTS;
  // On a unit this weapon would lead to strategy 32, as in the table above; here the strategy has
  // to survive and only the time changes.
  Object_Weapon[o] = 21;
  choose_attack_strategy(o);
  EXPECT_EQ(Object_Strategy[o], STRATEGY_WAYPOINTS);
  EXPECT_EQ(Object_Strategy_Time[o], NOW);
}

TEST_F(Choosers, DefaultStrategy) {
  struct Case {
    const char *why;
    i32 type, max_speed, mode;
    bool part, outside;
    i32 expected;
  } cases[] = {
      {"a mobile unit stays", FIGHTER, 500, 2, false, false, 28},
      {"a stored mode 0 is not mode 1", FIGHTER, 500, 0, false, false, 28},
      {"mode 1 holds and fires", FIGHTER, 500, 1, false, false, 18},
      {"a unit that cannot move holds", FIGHTER, 0, 2, false, false, 18},
      {"outside the playground it returns, whatever its mode", FIGHTER, 0, 1, false, true, 24},
      {"the teleporter serves even outside", LOCAL_TELEPORTER, 500, 2, false, true, 30},
      {"a unit part is never sent back", FIGHTER, 500, 2, true, true, 28},
      {"a unit part in mode 1 holds", FIGHTER, 500, 1, true, false, 18},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    i32 parent = add(WAR_SHIP, 1);
    // The playground reaches to 1000000 inclusive, so one unit further is outside. Being outside
    // outranks mode and speed, while a teleporter or a unit with a parent is not sent back.
    i32 u = add(c.type, 1, c.outside ? 1000001 : 1000000);
    if (c.part) Object_Parent[u] = (i16)parent;
    Object_Max_Speed[u] = c.max_speed;
    Object_Combat_Mode[u] = (u8)c.mode;
    Object_Strategy[u] = STRATEGY_UNUSED_7;
    set_default_strategy(u);
    EXPECT_EQ(Object_Strategy[u], c.expected);
    EXPECT_EQ(Object_Scan_Time[u], NOW);
  }
}

TEST_F(Choosers, DefaultStrategyOfNonUnitOnlyLogs) {
  ScratchDir dir;
  // The log is written in a directory of its own. The macro stops the test if entering it fails,
  // since a fatal failure inside a helper returns only from that helper.
  ASSERT_NO_FATAL_FAILURE(dir.enter("kv_ai_choice_"));
  Debug_Log_On = 1;
  i32 o = add(EXPLOSION, 1);
  snprintf(Object_Name[o], sizeof Object_Name[o], "SHIELD");
  Object_Strategy[o] = STRATEGY_COLLAPSING_SHIELD;
  set_default_strategy(o);
  // The second call checks that a repeated message is not suppressed; the search from first + 1
  // below has to find its line.
  set_default_strategy(o);
  EXPECT_EQ(Object_Strategy[o], STRATEGY_COLLAPSING_SHIELD);
  std::string log = read_log_file();
  std::string line = "Trying to set default strategy to " + std::to_string(o) + " 'SHIELD'";
  size_t first = log.find(line);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(line, first + 1), std::string::npos) << "once per call";
  dir.leave();
}

TEST_F(Choosers, ByTypeWhenTheTargetIsGone) {
  // No enemy anywhere, so every target choice finds nothing.
  struct Case {
    const char *why;
    i32 type, strategy, waypoint, expected, desired_speed;
  } cases[] = {
      {"a war ship takes its default", WAR_SHIP, 26, 0, 28, 300},
      {"a patrol ship goes back on patrol and stops without a run", PATROL_SHIP, 26, 0, 6, 0},
      {"on a run it keeps its speed", PATROL_SHIP, 26, 3, 6, 300},
      {"a guard ship guards", 18, 26, 0, 5, 0},
      {"an intercepted ship with a run follows it", INTERCEPTED_SHIP, 26, 2, 4, 300},
      {"an intercepted ship without one waits for orders", INTERCEPTED_SHIP, 26, 0, 0, 300},
      {"a cannon keeps what it had", CANNON, 26, 0, 26, 300},
      {"any other unit takes its default", FIGHTER, 9, 0, 28, 300},
  };
  // Waypoint 0 means no run. A patrol ship then stops, its desired speed going from 300 to 0,
  // while with waypoint 3 it keeps 300. An intercepted ship keeps its speed either way, but its
  // strategy is 4 with a run and 0 without.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    i32 u = add(c.type, 1);
    Object_Max_Speed[u] = 500;
    Object_Range[u] = 10000;
    Object_Strategy[u] = (u8)c.strategy;
    Object_Current_Waypoint[u] = c.waypoint;
    Object_Desired_Speed[u] = 300;
    set_default_strategy_by_type(u);
    EXPECT_EQ(Object_Strategy[u], c.expected);
    EXPECT_EQ(Object_Desired_Speed[u], c.desired_speed);
  }
}

TEST_F(Choosers, PatrolShipOnPatrolIsLeftAlone) {
  i32 u = add(PATROL_SHIP, 1);
  Object_Strategy[u] = STRATEGY_PATROL;
  Object_Desired_Speed[u] = 300;
  i32 enemy = add(FIGHTER, 0, 100);
  Object_Range[u] = 10000;
  // These draws are there for a target search to use up. The enemy is 100 away, well within range,
  // so an untouched script shows that no search took place.
  script_random_values({enemy, 0, 1, 15});
  set_default_strategy_by_type(u);
  EXPECT_EQ(Object_Target[u], 0);
  EXPECT_EQ(Object_Desired_Speed[u], 300);
  EXPECT_EQ(random_script_left(), 4) << "no target choice at all";
}

TEST_F(Choosers, EvasiveChoice) {
  i32 u = add(FIGHTER, 1);
  Object_Combat_Mode[u] = 2;
  // One draw for each call in mode 2: 0 leads to the dogfight, 1 and 2 both to keeping station.
  script_random_values({0, 1, 2});
  choose_evasive_strategy(u);
  EXPECT_EQ(Object_Strategy[u], STRATEGY_DOGFIGHT);
  choose_evasive_strategy(u);
  EXPECT_EQ(Object_Strategy[u], STRATEGY_KEEP_STATION);
  choose_evasive_strategy(u);
  EXPECT_EQ(Object_Strategy[u], STRATEGY_KEEP_STATION);
  Object_Combat_Mode[u] = 1;
  choose_evasive_strategy(u);
  EXPECT_EQ(Object_Strategy[u], STRATEGY_HOLD_AND_FIRE);   // its type's standard strategy
  i32 miner = add(MINER, 1);
  Object_Combat_Mode[miner] = 3;
  choose_evasive_strategy(miner);
  EXPECT_EQ(Object_Strategy[miner], STRATEGY_STAND_AND_FIGHT);
  EXPECT_EQ(Object_Strategy_Time[miner], NOW);
}

TEST_F(Choosers, CombatModeOrder) {
  struct Case {
    i32 mode, strategy, expected;
  } cases[] = {{1, 9, 18}, {1, 26, 26}, {1, 4, 4}, {1, 24, 24}, {1, 29, 29}, {1, 46, 18}, {2, 9, 9}, {3, 46, 46}};
  // Mode 1 turns 9 and 46 into 18 but leaves 4, 24, 26 and 29 alone; modes 2 and 3 change neither
  // 9 nor 46. Each row adds a fresh unit, so no reset is needed.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " strategy " << c.strategy);
    i32 u = add(FIGHTER, 1);
    Object_Combat_Mode[u] = (u8)c.mode;
    Object_Strategy[u] = (u8)c.strategy;
    apply_combat_mode_strategy(u);
    EXPECT_EQ(Object_Strategy[u], c.expected);
  }
}

// The argument is an object index, as returned by add, and not a type number; -1 is accepted and
// gives 0.
TEST_F(Choosers, FighterTypes) {
  EXPECT_EQ(is_fighter_type(add(151, 1)), 1);
  EXPECT_EQ(is_fighter_type(add(152, 1)), 1);
  EXPECT_EQ(is_fighter_type(add(153, 1)), 0);
  EXPECT_EQ(is_fighter_type(-1), 0);
}

}  // namespace
