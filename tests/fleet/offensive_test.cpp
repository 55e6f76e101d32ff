// The offensive planner and the attack and raid tasks.
#include "fleet/offensive.h"

#include "fleet/areas.h"
#include "fleet/tasks.h"
#include "fleet_ai_fixture.h"
#include "world/strategies.h"

namespace {

// Helpers for fleet 0's task list. Type 6 is the planner, 7 an attack and 9 a raid. Random draws
// can be scripted in advance, and the ranges asked for are recorded, so a test can check both the
// choice and its limits.
class Offensive : public FleetAiWorld {
 protected:
  // The planner at its place with its candidates collected.
  static i32 planner() {
    // The planner has to be in the list before the candidates are collected, because they are
    // collected for its place.
    const i32 place = add_task(0, 6);
    collect_task_candidates(0, place);
    return place;
  }
  static i32 count_type(i32 fleet, u32 type) {
    i32 n = 0;
    for (u32 t : task_types(fleet)) n += t == type;
    return n;
  }
  static i32 place_of(i32 fleet, u32 type) {
    for (u32 p = 0; p < Fleet[fleet].Nof_Task; ++p)
      if (Fleet[fleet].Task[p].Type == type) return static_cast<i32>(p);
    // No task has this place, so callers check for it before they index the list.
    return -1;
  }
  // A task of the type holding the units, at the stage.
  static i32 task_with(u32 type, std::initializer_list<i32> units, u32 stage) {
    // The wanted number is set to the number of units given, so the task starts out full.
    const i32 place = add_task(0, type, static_cast<i32>(units.size()));
    for (i32 u : units) add_unit_to_task(0, place, u);
    Fleet[0].Task[place].Stage = stage;
    return place;
  }
};

TEST_F(Offensive, ThreeIdleUnitsMakeTwoTasksOfOne) {
  for (i32 k = 0; k < 3; ++k) fighter(0, 1000 * k);
  Fleet[0].Cdt_Left = 5000;   // not poor: the kind is drawn from the idle units
  const i32 place = planner();
  ASSERT_EQ(Nof_Idle_Candidate, 3);
  // Kind 0 (from 0..1), interval, end, wanted 4; kind 1 (from 0..2), interval,
  // end, wanted 3.
  script_random_values({1, 0, 600, 30000, 4, 2, 1, 700, 25000, 3});
  run_task_offensive(0, place);
  // Nothing left over means that every scripted value was drawn, so the indexes into the ranges
  // below match the script.
  EXPECT_EQ(random_script_left(), 0);
  const auto &asked = random_ranges_asked();
  ASSERT_GE(asked.size(), 6u);
  EXPECT_EQ(asked[0], std::make_pair(1, 3));
  EXPECT_EQ(asked[1], std::make_pair(0, 1));
  EXPECT_EQ(asked[3], std::make_pair(27300, 54600));
  EXPECT_EQ(asked[8], std::make_pair(21840, 32760));
  const i32 attack = place_of(0, 7), raid = place_of(0, 9);
  ASSERT_GE(attack, 0);
  ASSERT_GE(raid, 0);
  // The wanted numbers drawn were 4 and 3, yet both tasks end up asking for one unit.
  EXPECT_EQ(Fleet[0].Task[attack].Wanted, 1);
  EXPECT_EQ(Fleet[0].Task[raid].Wanted, 1);
  // The value drawn is a length of time; the task stores the moment at which it ends.
  EXPECT_EQ(Fleet[0].Task[attack].End_Time, NOW + 30000);
  EXPECT_EQ(Fleet[0].Task[raid].End_Time, NOW + 25000);
  // The planner itself and the two tasks it made.
  EXPECT_EQ(Fleet[0].Nof_Task, 3u);
}

TEST_F(Offensive, StrongAndPoorPlansRaidsButNeverAThird) {
  for (i32 k = 0; k < 16; ++k) fighter(0, 1000 * k);
  fighter(1, 0, 0, 900000);   // one enemy: 16 are more than the 3 it asks for
  Fleet[0].Cdt_Left = 1999;
  struct Case {
    i32 raids_before;
    // Without a raid both new tasks are raids. With one before, a second raid and an attack are
    // made; with two before, only an attack, so raids stop at two.
    i32 raids_after, attacks_after;
  } cases[] = {{0, 2, 0}, {1, 2, 1}, {2, 2, 1}};
  for (const Case &c : cases) {
    Fleet[0].Nof_Task = 0;
    for (i32 k = 0; k < c.raids_before; ++k) add_task(0, 9, 1);
    const i32 place = planner();
    // Also clears the recorded ranges, so that entry 0 below is the first draw of the planner's
    // run.
    clear_random_script();
    run_task_offensive(0, place);
    EXPECT_EQ(count_type(0, 9), c.raids_after) << c.raids_before;
    EXPECT_EQ(count_type(0, 7), c.attacks_after) << c.raids_before;
    // Poor and strong: the kind is drawn from 3..4.
    ASSERT_FALSE(random_ranges_asked().empty());
    EXPECT_EQ(random_ranges_asked()[0], std::make_pair(3, 4));
  }
}

TEST_F(Offensive, TooManyCommittedEndsOneTask) {
  for (i32 k = 0; k < 16; ++k) fighter(0, 1000 * k);
  Fleet[0].Cdt_Left = 5000;
  struct Case {
    std::vector<std::pair<u32, i32>> tasks;   // type, wanted
    std::vector<u32> left;
  } cases[] = {
      // 10 x 16 >> 4 = 10 < 11 committed: the first attack ends.
      {{{7, 5}, {7, 6}}, {6, 7}},
      // A raid goes first.
      {{{7, 5}, {7, 3}, {9, 3}}, {6, 7, 7}},
      // 10 committed is not too many.
      {{{7, 5}, {7, 5}}, {6, 7, 7}},
      // One task is never ended.
      {{{7, 11}}, {6, 7}},
  };
  for (const Case &c : cases) {
    Fleet[0].Nof_Task = 0;
    const i32 place = planner();
    for (auto [type, wanted] : c.tasks) add_task(0, type, wanted);
    // The candidates were first collected when the planner stood alone; with the tasks added they
    // have to be collected again.
    collect_task_candidates(0, place);
    run_task_offensive(0, place);
    EXPECT_EQ(task_types(0), c.left) << c.tasks.size();
    // Both tasks of this case are attacks, so only the wanted number tells which is left: 6 means
    // that the first one, with 5, was ended.
    if (c.tasks.size() == 2 && c.tasks[1].second == 6) {
      EXPECT_EQ(Fleet[0].Task[1].Wanted, 6);
    }
  }
}

TEST_F(Offensive, GatheringWaitsForTheFarthestUnit) {
  // The units start 60000 apart, too far to count as gathered.
  const i32 a = fighter(0, 0), b = fighter(0, 60000);
  const i32 place = task_with(7, {a, b}, 0);
  run_task_attack(0, place);
  Fleet_Task &t = Fleet[0].Task[place];
  EXPECT_EQ(t.Stage, 2u);
  EXPECT_EQ(t.Rally_Point[0], 0);
  for (i32 u : {a, b}) {
    EXPECT_EQ(Object_Combat_Mode[u], 2);
    EXPECT_GE(Object_Acceptable_Damage[u], 50);
    EXPECT_LE(Object_Acceptable_Damage[u], 100);
  }
  // Nothing has moved, so a second run stays at stage 2, however often it is called.
  run_task_attack(0, place);
  EXPECT_EQ(t.Stage, 2u);
  // At 50000 the unit counts as gathered. The same run then goes on to choose a target, which is
  // why the stage goes from 2 to 4 in one call.
  Write_Position[b][0] = 50000;
  run_task_attack(0, place);
  EXPECT_EQ(t.Stage, 4u);   // gathered, chosen (no enemy area: no target)
  EXPECT_EQ(t.Target, 0);
  // Units have combat mode 2 while they gather and 3 once the attack is under way.
  EXPECT_EQ(Object_Combat_Mode[a], 3);
}

TEST_F(Offensive, RaidGathersWithLowAcceptableDamage) {
  const i32 a = fighter(0, 0);
  const i32 place = task_with(9, {a}, 0);
  script_random_values({37});
  run_task_raid(0, place);
  EXPECT_EQ(Fleet[0].Task[place].Stage, 2u);
  EXPECT_EQ(Object_Acceptable_Damage[a], 37);
  // A raid draws its acceptable damage from 0..50, an attack from 50..100, so raiding units give
  // up earlier.
  EXPECT_EQ(random_ranges_asked()[0], std::make_pair(0, 50));
}

TEST_F(Offensive, EmptyTaskDoesNothing) {
  const i32 place = add_task(0, 7, 2);
  run_task_attack(0, place);
  // With no units there is nothing to gather, so the stage does not advance, even though the task
  // wants two.
  EXPECT_EQ(Fleet[0].Task[place].Stage, 0u);
}

TEST_F(Offensive, AttackChoosesATargetInAnEnemyArea) {
  add(AMMO_GATE, 1, 300000);             // an enemy area
  const i32 enemy = fighter(1, 310000);
  const i32 a = fighter(0, 0), b = fighter(0, 0, 0, 1000);
  Object_Max_Speed[b] = 100;             // the slowest
  // The areas are built from the objects present at this moment, so the gate and the enemy have to
  // be added first.
  build_fleet_areas(0);
  ASSERT_EQ(Fleet[0].Nof_Area, 1u);
  // Stage 3 skips the gathering and goes straight to the choice of a target.
  const i32 place = task_with(7, {a, b}, 3);
  // Nearest area (1), its margin, no special object (1).
  script_random_values({1, 5000, 1});
  run_task_attack(0, place);
  const Fleet_Task &t = Fleet[0].Task[place];
  EXPECT_EQ(t.Stage, 4u);
  EXPECT_EQ(t.Target, enemy);   // the gate is left out while anything else is there
  EXPECT_EQ(Object_Target[a], enemy);
  EXPECT_EQ(Object_Target[b], enemy);
  EXPECT_EQ(Object_Combat_Mode[a], 3);
  for (i32 u : {a, b}) {
    EXPECT_GE(Object_Acceptable_Damage[u], 50);
    EXPECT_LE(Object_Acceptable_Damage[u], 100);
  }
}

TEST_F(Offensive, AttackRunningReordersOnlyHealthyUnits) {
  const i32 target = fighter(1, 50000);
  const i32 healthy = fighter(0), hurt = fighter(0);
  Object_Energy[healthy] = 760;
  // The limit for a new order lies between the two values: 760 is enough and 750 is not.
  Object_Energy[hurt] = 750;
  const i32 place = task_with(7, {healthy, hurt}, 4);
  Fleet[0].Task[place].Target = target;
  run_task_attack(0, place);
  EXPECT_EQ(Object_Target[healthy], target);
  EXPECT_EQ(Object_Target[hurt], 0);
  // A target gone from play is not attacked.
  Object_Target[healthy] = 0;
  Object_Active[target] = 0;
  run_task_attack(0, place);
  EXPECT_EQ(Object_Target[healthy], 0);
}

TEST_F(Offensive, RaidToTheEdgeOfAnEnemyArea) {
  add(AMMO_GATE, 1, 300000);
  const i32 a = fighter(0, 0);
  build_fleet_areas(0);
  const i32 place = task_with(9, {a}, 3);
  // Option 2, area start 0, then the unit's damage and no weapon choice.
  script_random_values({2, 0, 20, 1});
  run_task_raid(0, place);
  const Fleet_Task &t = Fleet[0].Task[place];
  EXPECT_EQ(t.Stage, 4u);
  EXPECT_EQ(t.Target, 0);
  // The unit comes from x = 0 and the gate is at 300000, so it stops 25000 short, at 275000. It
  // has a point to go to and no target.
  EXPECT_EQ(t.Rally_Point[0], 300000 - 25000);
  EXPECT_EQ(Object_Acceptable_Damage[a], 20);
  EXPECT_EQ(Object_Strategy[a], STRATEGY_GO_TO_POINT);
}

TEST_F(Offensive, RandomisedNearestArea) {
  add(AMMO_GATE, 1, 100000);
  add(AMMO_GATE, 1, 150000);
  build_fleet_areas(0);
  const i32 origin[3] = {0, 0, 0};
  struct Case {
    i32 margin;
    i32 area;
  } cases[] = {{40000, 0}, {50000, 0}, {50001, 1}};
  for (const Case &c : cases) {
    clear_random_script();
    script_random_values({c.margin, 0});
    EXPECT_EQ(nearest_enemy_area(origin, 0), c.area) << c.margin;
  }
  // The weakest: only the areas with the fewest enemies take part.
  fighter(1, 100000, 0, 1000);
  // The areas were built before this fighter was added, so the units in them have to be counted
  // again.
  count_area_units(0);
  clear_random_script();
  script_random_values({0});
  // The first area now has the gate and a fighter, the second only its gate, so the second wins
  // although it is farther away. Just one margin is drawn, as one area takes part.
  EXPECT_EQ(weakest_enemy_area(origin, 0), 1);
}

TEST_F(Offensive, SmallSearches) {
  EXPECT_EQ(random_allied_area(0), -1);
  EXPECT_TRUE(random_ranges_asked().empty());   // no draw without areas
  EXPECT_EQ(random_enemy_area(0), -1);
  Fleet_Task t{};
  // A task without units gives -1, not the number of some unit.
  EXPECT_EQ(find_slowest_unit(t), -1);
  const i32 a = fighter(0), b = fighter(0), c = fighter(0);
  Object_Max_Speed[b] = Object_Max_Speed[c] = 50;
  t.Unit[0] = a, t.Unit[1] = b, t.Unit[2] = c;
  t.Nof_Unit = 3;
  // b and c are equally slow, and the one that comes first in the task is kept.
  EXPECT_EQ(find_slowest_unit(t), b);
  const i32 station = add(STATION, 1, 0, 0, 90000);
  fighter(1, 0, 0, 10000);
  const i32 origin[3] = {0, 0, 0};
  // The enemy fighter is nearer than the station but is not a special object, so it is passed
  // over.
  EXPECT_EQ(nearest_enemy_special_object(origin, 0), station);
  // Seen from fleet 1 the station is its own, and no other is there to be found.
  EXPECT_EQ(nearest_enemy_special_object(origin, 1), -1);
}

}  // namespace
