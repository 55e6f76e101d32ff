// The fleet AI driver and the task lists.
#include <string>

#include "fleet/fleet_ai.h"
#include "fleet_ai_fixture.h"
#include "graphics/messages.h"
#include "support/scratch_dir.h"
#include "world/strategies.h"
#include "world/trees.h"
#include "support/log_file.h"

namespace {

using TaskList = FleetAiWorld;

// A task's place in the list follows its priority, not the order of adding. Type 1 is added third
// yet comes first with 1000 - 15 - 3 = 982, ahead of type 2, added first, with 1000 - 30 - 1 =
// 969.
TEST_F(TaskList, StandingTasksInTheirOrderAndPriorities) {
  Fleet[2].Active = 0;   // an inactive fleet gets none
  init_fleet_tasks();
  // Added in the order 2, 3, 1, 4, 5, 6, 10: priority 1000 - 15 x type - the
  // count after the add, then sorted by falling priority.
  EXPECT_EQ(task_types(0), (std::vector<u32>{1, 2, 3, 4, 5, 6, 10}));
  const i32 priorities[7] = {1000 - 15 - 3, 1000 - 30 - 1, 1000 - 45 - 2, 1000 - 60 - 4,
                             1000 - 75 - 5, 1000 - 90 - 6, 1000 - 150 - 7};
  for (i32 p = 0; p < 7; ++p) {
    const Fleet_Task &t = Fleet[1].Task[p];
    EXPECT_EQ(t.Priority, priorities[p]) << p;
    EXPECT_EQ(t.Last_Run, 0u);
    EXPECT_EQ(t.End_Time, 0u);
    EXPECT_EQ(t.Nof_Unit, 0);
  }
  // Intervals are read by place after the sort: place 0 holds type 1, place 3 type 4 and place 5
  // type 6. The last is checked against bounds only, since an interval may be drawn from a range.
  EXPECT_EQ(Fleet[0].Task[0].Interval, 1365);
  EXPECT_EQ(Fleet[0].Task[3].Interval, 91);
  EXPECT_GE(Fleet[0].Task[5].Interval, 4095);
  EXPECT_LE(Fleet[0].Task[5].Interval, 10920);
  EXPECT_EQ(Fleet[2].Nof_Task, 0u);
}

// Running and ending are decided separately: a task can end without being due. A zero Last_Run
// makes a new task due at once, and a zero End_Time means it has no end. With the clock at NOW +
// 10 behind the last run, the signed difference is -10, below the interval of 1000; an unsigned
// one would wrap to a huge value and run the task.
TEST_F(TaskList, RunsWhenDueAndEndsAtItsEndTime) {
  struct Case {
    const char *what;
    u32 last_run;
    u32 end_time;
    bool runs, ends;
  } cases[] = {
      {"new task", 0, 0, true, false},
      {"ran just now", NOW - 10, 0, false, false},
      {"interval passed exactly", NOW - 1000, 0, true, false},
      {"last run ahead of the clock (signed test)", NOW + 10, 0, false, false},
      {"end time passed, not due", NOW - 10, NOW - 1, false, true},
      {"end time now, due", 0, NOW, true, true},
      {"end time ahead", 0, NOW + 1, true, false},
  };
  for (const Case &c : cases) {
    // Emptying the list puts every case's task at place 0 and lets the count afterwards tell
    // whether it ended.
    Fleet[0].Nof_Task = 0;
    const i32 place = add_task(0, 8, 0, 1000);   // type 8 runs nothing
    Fleet_Task &t = Fleet[0].Task[place];
    t.Last_Run = c.last_run;
    t.End_Time = c.end_time;
    run_fleet_task(0, place);
    EXPECT_EQ(Fleet[0].Nof_Task, c.ends ? 0u : 1u) << c.what;
    // An ended task has left the list, so its record is not read; for such cases the runs column
    // goes unchecked.
    if (!c.ends) {
      EXPECT_EQ(t.Last_Run, c.runs ? NOW : c.last_run) << c.what;
    }
  }
}

TEST_F(TaskList, IntervalDrawnAtEachRun) {
  script_random_values({500});
  Fleet_Task *t = add_fleet_task(0, 8, 455, 910);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->Interval, 500);
  // Forgets the range asked for when the task was added, so the first range read below belongs to
  // the run. The run must draw again from the 455 to 910 given at the add, which the task
  // therefore has to keep.
  clear_random_script();
  script_random_values({700});
  run_fleet_task(0, 0);
  EXPECT_EQ(t->Interval, 700);
  ASSERT_FALSE(random_ranges_asked().empty());
  EXPECT_EQ(random_ranges_asked()[0], std::make_pair(455, 910));
}

TEST_F(TaskList, SixteenthTaskRefusedAndListUnchanged) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kv_fleet_tasks_"));
  // Fifteen tasks fill the list. add_task gives -1 when refused, so this also proves that the
  // fifteenth still fits.
  for (i32 k = 0; k < 15; ++k) ASSERT_GE(add_task(0, 7), 0);
  // The whole record is compared later, which would catch a refused add that had already written a
  // field or re-sorted the list.
  Fleet_Record before = Fleet[0];
  Debug_Log_On = 1;
  EXPECT_EQ(add_fleet_task(0, 2, 182, 182), nullptr);
  EXPECT_EQ(Fleet[0].Nof_Task, 15u);
  EXPECT_EQ(std::memcmp(&before, &Fleet[0], sizeof before), 0);
  EXPECT_NE(read_log_file().find("ERR: Too many task for fleet 0"), std::string::npos);
  dir.leave();
}

TEST_F(TaskList, BadPlaceToEndIsLoggedAndChangesNothing) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kv_fleet_tasks_"));
  add_task(1, 2);
  add_task(1, 7);
  Fleet_Record before = Fleet[1];
  Debug_Log_On = 0;   // written whether logging is on or not
  // With two tasks the valid places are 0 and 1, so 2 is the first place past the end and -1 the
  // first before the start.
  end_fleet_task(1, 2);
  end_fleet_task(1, -1);
  Debug_Log_On = 1;
  EXPECT_EQ(std::memcmp(&before, &Fleet[1], sizeof before), 0);
  const std::string log = read_log_file();
  EXPECT_NE(log.find("ERR: end_fleet_task(1, 2) time 200000 noftask 2"), std::string::npos) << log;
  dir.leave();
}

TEST_F(TaskList, NewTaskIsReturnedAfterTheSort) {
  add_task(0, 10);
  add_task(0, 2);
  // The raid sorts between them: the record returned is the new one.
  script_random_values({600});
  Fleet_Task *t = add_fleet_task(0, 9, 455, 910);
  ASSERT_NE(t, nullptr);
  // The priorities are 968 for type 2, 862 for type 9 and 849 for type 10, so the new task moves
  // to the middle. A pointer to the last place would show the type 10 task instead.
  EXPECT_EQ(t, &Fleet[0].Task[1]);
  EXPECT_EQ(t->Type, 9u);
  EXPECT_EQ(t->End_Time, 0u);
  EXPECT_EQ(t->Priority, 1000 - 135 - 3);
  EXPECT_EQ(task_types(0), (std::vector<u32>{2, 9, 10}));
}

TEST_F(TaskList, UnitInOneTaskOnlyAndIndexFollowsTheList) {
  // The priorities 939, 893 and 847 fall in the order of adding, so the places returned stay valid
  // after the later adds. The checks below guard this, as a place is only an index into the sorted
  // list.
  const i32 a = add_task(0, 4), b = add_task(0, 7), c = add_task(0, 10);
  ASSERT_EQ(a, 0);
  ASSERT_EQ(b, 1);
  ASSERT_EQ(c, 2);
  const i32 u = fighter(0), v = fighter(0);
  add_unit_to_task(0, a, u);
  add_unit_to_task(0, a, v);
  // Joining a second task takes the unit out of the first, which closes its gap: v is left as the
  // only unit there.
  add_unit_to_task(0, c, u);
  EXPECT_EQ(task_units(0, a), (std::vector<u32>{(u32)v}));
  EXPECT_EQ(task_units(0, c), (std::vector<u32>{(u32)u}));
  EXPECT_EQ(Object_Task[u], c);
  // Ending the first task renumbers those after it.
  end_fleet_task(0, a);
  EXPECT_EQ(task_types(0), (std::vector<u32>{7, 10}));
  EXPECT_EQ(Object_Task[u], 1);
  EXPECT_EQ(Object_Task[v], NO_FLEET_TASK);
  remove_unit_from_tasks(0, u);
  EXPECT_EQ(Fleet[0].Task[1].Nof_Unit, 0);
  EXPECT_EQ(Object_Task[u], NO_FLEET_TASK);
}

TEST_F(TaskList, FullTaskRefusesTheUnit) {
  ScratchDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.enter("kv_fleet_tasks_"));
  const i32 a = add_task(0, 4), b = add_task(0, 7);
  const i32 u = fighter(0);
  add_unit_to_task(0, a, u);
  for (i32 k = 0; k < MAX_TASK_UNITS; ++k) add_unit_to_task(0, b, fighter(0));
  Debug_Log_On = 1;
  // The unit leaves its old task before the full one refuses it, so it ends up in neither. A
  // caller cannot count on a refused unit keeping its former task.
  add_unit_to_task(0, b, u);
  EXPECT_EQ(Fleet[0].Task[b].Nof_Unit, MAX_TASK_UNITS);
  EXPECT_EQ(Fleet[0].Task[a].Nof_Unit, 0);
  EXPECT_EQ(Object_Task[u], NO_FLEET_TASK);
  EXPECT_NE(read_log_file().find("ERR: too many units for task 1 goal 7 "), std::string::npos);
  dir.leave();
}

// A task may draw on units that are free, already its own, or held by a task of lower priority,
// but not on those of a higher one. The units must also be active root objects of the fleet that
// can move, and a teleporter is left out even with a speed.
TEST_F(TaskList, CandidatesOfTheTask) {
  const i32 high = add_task(0, 4), mid = add_task(0, 7), low = add_task(0, 10);
  const i32 free_idle = fighter(0);
  const i32 free_busy = fighter(0);
  Object_Target[free_busy] = free_idle;
  const i32 in_high = fighter(0), in_this = fighter(0), in_low = fighter(0);
  add_unit_to_task(0, high, in_high);
  add_unit_to_task(0, mid, in_this);
  add_unit_to_task(0, low, in_low);
  const i32 cannon = add(CANNON, 0);
  Object_Max_Speed[cannon] = 5;   // a cannon that moves is a candidate
  const i32 fixed = add(CANNON, 0);
  const i32 other_fleet = fighter(1);
  const i32 inactive = fighter(0);
  Object_Active[inactive] = 0;
  const i32 part = fighter(0);
  // A parent that is another unit makes this a part instead of a root object, so it cannot be a
  // candidate.
  Object_Parent[part] = static_cast<i16>(free_idle);
  const i32 teleporter = add(TELEPORTER, 0);
  Object_Max_Speed[teleporter] = 100;
  (void)fixed, (void)other_fleet;
  collect_task_candidates(0, mid);
  std::vector<u32> got(Task_Candidate, Task_Candidate + Nof_Task_Candidate);
  EXPECT_EQ(got, (std::vector<u32>{(u32)free_idle, (u32)free_busy, (u32)in_this, (u32)in_low, (u32)cannon}));
  // Of the five candidates only free_busy has a target. Being in a task does not stop a unit from
  // counting as idle, as in_this and in_low show.
  EXPECT_EQ(Nof_Idle_Candidate, 4);
}

TEST_F(TaskList, FillTakesRandomlyThenInOrder) {
  const i32 place = add_task(0, 7, 2);
  const i32 a = fighter(0), b = fighter(0), c = fighter(0);
  collect_task_candidates(0, place);
  ASSERT_EQ(Nof_Task_Candidate, 3);
  // First pass: a refused, b taken, c refused; second pass: a taken.
  script_random_values({1, 0, 1});
  // A draw of 0 takes the unit and a draw of 1 refuses it. After b one more unit is wanted, and
  // the second pass takes a, the first one left, without a draw.
  fill_task(0, place);
  EXPECT_EQ(task_units(0, place), (std::vector<u32>{(u32)b, (u32)a}));
  // All three draws belong to the first pass, one for each candidate.
  EXPECT_EQ(random_script_left(), 0);
  std::vector<u32> left(Task_Candidate, Task_Candidate + Nof_Task_Candidate);
  EXPECT_EQ(left, (std::vector<u32>{(u32)c}));
}

TEST_F(TaskList, TrimReleasesFromTheEndAndKeepsOrders) {
  const i32 place = add_task(0, 7, 3);
  const i32 a = fighter(0), b = fighter(0), c = fighter(0);
  for (i32 u : {a, b, c}) add_unit_to_task(0, place, u);
  // The last unit gets an order of its own, so the test can tell leaving the task from being
  // reset: the order must outlive the release.
  Object_Strategy[c] = STRATEGY_GO_TO_POINT;
  // Three units against one wanted: c and then b are released from the end, and a, the earliest,
  // stays.
  Fleet[0].Task[place].Wanted = 1;
  trim_task(0, place);
  EXPECT_EQ(task_units(0, place), (std::vector<u32>{(u32)a}));
  EXPECT_EQ(Object_Task[c], NO_FLEET_TASK);
  EXPECT_EQ(Object_Strategy[c], STRATEGY_GO_TO_POINT);
}

TEST_F(TaskList, TargetLeavingSendsAttacksBackToChoose) {
  const i32 target = fighter(1);
  // Added in list order, so their places stay.
  const i32 defend = add_task(0, 4), attack = add_task(0, 7), other = add_task(0, 7), raid = add_task(0, 9);
  ASSERT_EQ(task_types(0), (std::vector<u32>{4, 7, 7, 9}));
  // The defending task has the same target and stage as the two attacks, so only its type can
  // spare it. The second type 7 task is spared by its different target.
  for (i32 p : {attack, raid, defend}) Fleet[0].Task[p].Target = target, Fleet[0].Task[p].Stage = 4;
  Fleet[0].Task[other].Target = target + 1;
  Fleet[0].Task[other].Stage = 4;
  Fleet[2].Nof_Task = 1;   // an inactive fleet is left alone
  Fleet[2].Task[0].Type = 7;
  Fleet[2].Task[0].Target = target;
  Fleet[2].Task[0].Stage = 4;
  reset_attack_tasks_of_target(target);
  EXPECT_EQ(Fleet[0].Task[attack].Stage, 3u);
  EXPECT_EQ(Fleet[0].Task[raid].Stage, 3u);
  EXPECT_EQ(Fleet[0].Task[other].Stage, 4u);
  EXPECT_EQ(Fleet[0].Task[defend].Stage, 4u);
  EXPECT_EQ(Fleet[2].Task[0].Stage, 4u);
}

// ---------------------------------------------------------------- driver

TEST_F(TaskList, DriverRunsOnlyAfterMoreThan91Ticks) {
  add_task(0, 8);
  // A gap of exactly 91 ticks is still too short and 92 is enough. The run then stores the current
  // time, from which the next gap is counted.
  Fleet_Ai_Time = NOW - 91;
  run_fleet_ai();
  EXPECT_EQ(Fleet[0].Task[0].Last_Run, 0u);
  Fleet_Ai_Time = NOW - 92;
  run_fleet_ai();
  EXPECT_EQ(Fleet[0].Task[0].Last_Run, NOW);
  EXPECT_EQ(Fleet_Ai_Time, NOW);
}

TEST_F(TaskList, FleetNotRunByTheComputerDeploysButRunsNoTask) {
  // Without computer control the fleet's task list is skipped, yet idle units are still sent out
  // and standing production orders still carried out.
  Fleet[0].Contr = 0;
  add_task(0, 8);
  const i32 u = fighter(0);
  Object_Strategy[u] = STRATEGY_STAY;
  const i32 enemy = fighter(1, 5000);
  // The standing production order of slot 2.
  Pilot_Level = 1;
  Fleet[0].Build_Limit[2] = 1;
  // The queue starts at 0, so a count of 1 after the run shows that the driver itself placed the
  // order.
  Fleet[0].Production_Max[2] = 1;
  Fleet[0].Max_Units = 10;
  Fleet[0].Cdt_Left = 1000;
  run_fleet_ai();
  EXPECT_EQ(Fleet[0].Task[0].Last_Run, 0u);
  EXPECT_EQ(Object_Target[u], enemy);
  EXPECT_EQ(Fleet[0].Production_Count[2], 1u);
}

TEST_F(TaskList, GatesLostAtNoCreditsOnlyWhenCreditsAreLimited) {
  struct Case {
    u32 unlimited;
    i32 credits;
    bool lost;
  } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}};
  for (const Case &c : cases) {
    wb_reset_world();
    // The previous case left the driver's time at NOW and the clock stands still, so without this
    // reset the driver would not run again.
    Fleet_Ai_Time = 0;
    Pilot_Unlim = c.unlimited;
    Fleet[0].Cdt_Left = c.credits;
    Fleet[1].Cdt_Left = 100;
    const i32 gate = add(AMMO_GATE, 0);
    const i32 part = add(STATION, 0);
    // A part linked to the gate must share its fate, while the other fleet's gate stays because
    // that fleet has credits.
    wb_link(gate, part);
    const i32 other = add(AMMO_GATE, 1);
    run_fleet_ai();
    EXPECT_EQ(Object_Active[gate], c.lost ? 0 : 1) << c.unlimited << " " << c.credits;
    EXPECT_EQ(Object_Active[part], c.lost ? 0 : 1);
    EXPECT_EQ(Object_Active[other], 1);
  }
}

// Damage is the lost share of full energy in percent: 500 of 1000 left is 50, which an acceptable
// 50 still allows, and 490 left is 51, which it does not. Besides that, a unit needs mode 3, the
// idle strategy 28 and no target.
TEST_F(TaskList, DeploymentOfIdleUnits) {
  struct Case {
    const char *what;
    i32 mode, strategy, energy, acceptable;
    bool has_target, deployed;
  } cases[] = {
      {"idle, mode 3", 3, 28, 1000, 50, false, true},
      {"damage 50 at acceptable 50", 3, 28, 500, 50, false, true},
      {"damage 51 above acceptable 50", 3, 28, 490, 50, false, false},
      {"mode 2", 2, 28, 1000, 50, false, false},
      {"mode 1", 1, 28, 1000, 50, false, false},
      {"protecting", 3, 22, 1000, 50, false, false},
      {"going to a point", 3, 29, 1000, 50, false, false},
      {"has a target", 3, 28, 1000, 50, true, false},
  };
  for (const Case &c : cases) {
    wb_reset_world();
    const i32 gate = add(ENERGY_GATE, 1, 100);   // nearer, but a gate
    const i32 enemy = fighter(1, 3000);
    const i32 u = fighter(0);
    Object_Combat_Mode[u] = static_cast<u8>(c.mode);
    Object_Strategy[u] = static_cast<u8>(c.strategy);
    Object_Energy[u] = c.energy;
    Object_Acceptable_Damage[u] = static_cast<u8>(c.acceptable);
    // The gate serves as the existing target because deployment would pick the fighter, so a
    // replaced target would show.
    if (c.has_target) Object_Target[u] = gate;
    deploy_the_fleet(0);
    if (c.deployed)
      EXPECT_EQ(Object_Target[u], enemy) << c.what;
    else
      EXPECT_EQ(Object_Target[u], c.has_target ? gate : 0) << c.what;
  }
}

TEST_F(TaskList, ThePlayersShipIsNeverSent) {
  const i32 enemy = fighter(1, 3000);
  // Both ships are equally fit to be sent, so only Player_Object can explain why one of them
  // stays.
  const i32 flown = fighter(0), other = fighter(0, 100);
  Player_Object = static_cast<u32>(flown);
  deploy_the_fleet(0);
  Player_Object = 0;
  EXPECT_EQ(Object_Target[flown], 0);
  EXPECT_EQ(Object_Strategy[flown], STRATEGY_STAY);
  EXPECT_EQ(Object_Target[other], enemy);
}

TEST_F(TaskList, DeploymentTakesAGateWhenNothingElseIsLeft) {
  // The same kind of gate is passed over for a farther fighter in the deployment cases; here it is
  // the only enemy, so it is taken.
  const i32 gate = add(ENERGY_GATE, 1, 100);
  const i32 u = fighter(0);
  deploy_the_fleet(0);
  EXPECT_EQ(Object_Target[u], gate);
}

TEST_F(TaskList, AreasRebuiltForAllFleetsEvery455Ticks) {
  add(ENERGY_SOURCE, 15, 0);
  // A gap of 455 ticks leaves the areas alone and 456 rebuilds them; the single energy source then
  // gives each fleet checked one area.
  Area_Rebuild_Time = NOW - 455;
  run_fleet_tasks(0);
  EXPECT_EQ(Fleet[0].Nof_Area, 0u);
  Area_Rebuild_Time = NOW - 456;
  run_fleet_tasks(0);
  EXPECT_EQ(Fleet[0].Nof_Area, 1u);
  EXPECT_EQ(Fleet[1].Nof_Area, 1u);   // the shared timer rebuilds every fleet
  EXPECT_EQ(Area_Rebuild_Time, NOW);
}

TEST_F(TaskList, QuitFlagStopsTheLoops) {
  const i32 place = add_task(0, 7, 3);
  for (i32 k = 0; k < 3; ++k) fighter(0);
  // All three fighters would qualify, so an empty candidate list can only come from the flag.
  Quit_Flag = 1;
  collect_task_candidates(0, place);
  EXPECT_EQ(Nof_Task_Candidate, 0);
  Quit_Flag = 0;
}

}  // namespace
