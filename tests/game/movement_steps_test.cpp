// The special attacks and the movement strategies: bomb and area-weapon
// distances, the charges, waypoint runs, formations, the return into the
// playground, the go-to arrival, the race manoeuvres and the speed steps.
#include "ai_fixture.h"
#include "core/angles.h"
#include "game/ai.h"
#include "game/ai_steps.h"
#include "game/collisions.h"
#include "game/orders.h"
#include "world/strategies.h"
#include "platform/startup.h"
#include "world/pools.h"
#include "world/slots.h"

namespace {

constexpr i32 FIGHTER = 151, MINE_KIND = 14;
constexpr i32 ONE = 0x40000000;   // 1 in the matrices' 2.30

// Adds to the ship and enemy of UnitStepWorld the helpers that put the ship into a strategy, a
// place and a waypoint run. The tests call the step functions directly, so what a step reads must
// be set beforehand.
class Moves : public UnitStepWorld {
 protected:
  Moves() : UnitStepWorld(40000, 20000) {}
  void SetUp() override {
    UnitStepWorld::SetUp();
    // Racers wait in the stages below 7, so 7 lets the race steps run; the waiting test lowers it.
    MisLogicStg = 7;
    Mission_Minutes = 0;
    Mission_Seconds_Count = 0;
    Object_Max_Energy[ship] = Object_Energy[ship] = 2000;
    Object_Max_Energy[enemy] = Object_Energy[enemy] = 2000;
  }
  // Backdates the strategy by age ticks, so a time limit can be tested on both sides without
  // advancing the clock. Speed, destination and target are left alone, and a test that repeats a
  // case must reset them itself.
  void start(i32 s, i64 age = 10) {
    Object_Strategy[ship] = (u8)s;
    Object_Strategy_Time[ship] = (i32)(NOW - age);
  }
  void place(i32 o, i32 x, i32 y, i32 z) {
    Write_Position[o][0] = x;
    Write_Position[o][1] = y;
    Write_Position[o][2] = z;
  }
  static void waypoint(i32 w, i32 x, i32 y, i32 z, i32 speed = 400) {
    // The whole record is reset first, so fields that are not set here cannot keep values from an
    // earlier use of the same number.
    Waypoint[w] = Waypoint_Record{};
    Waypoint[w].X = x;
    Waypoint[w].Y = y;
    Waypoint[w].Z = z;
    Waypoint[w].Speed = speed;
  }
  // The run goes from first to last inclusive, and current is the waypoint being flown to. Values
  // are stored unchecked, which lets tests build damaged runs.
  void route(i32 first, i32 last, i32 current) {
    Object_First_Waypoint[ship] = first;
    Object_Last_Waypoint[ship] = last;
    Object_Current_Waypoint[ship] = current;
  }
  // A firing attempt raises a reload delay below 18 to 18.
  bool tried_to_fire(i32 o) const { return Object_Reload_Delay[o] == 18; }
  i32 strategy() const { return Object_Strategy[ship]; }
};

// ---------------------------------------------------------------- special attacks

TEST_F(Moves, MagneticBombIsDroppedByTheTargetsSpeedAndDistance) {
  // The limits are tested one unit below and exactly at the distance, which shows that the
  // distance itself is already too far.
  struct Case {
    i32 target_speed, d;
    bool drops;
  } cases[] = {
      {0, R * 3 / 4 - 1, true},  {0, R * 3 / 4, false},   // at rest: within three quarters
      {50, R / 4 - 1, true},     {50, R / 4, false},      // slow: within a quarter
      {99, R / 4 - 1, true},     {100, 1000, false},      // 100 and faster is never bombed
  };
  // A budget of 0 would make the ship wait at the right distance, as the next test shows.
  Ai_Shot_Budget = 5;
  for (const Case &c : cases) {
    start(STRATEGY_LAY_MAG_BOMB);
    place(ship, 0, 0, 0);
    place(enemy, 0, 0, c.d);
    Object_Speed[enemy] = c.target_speed;
    // Starting from 300 makes both outcomes visible: a drop sets the speed to 0 and an approach
    // raises it.
    Object_Desired_Speed[ship] = 300;
    // tried_to_fire recognises an attempt just by the value 18, so a delay left from the previous
    // case would count as a new shot.
    Object_Reload_Delay[ship] = 0;
    step_lay_mag_bomb(ship);
    EXPECT_EQ(strategy(), c.drops ? STRATEGY_GO_TO_POINT : STRATEGY_LAY_MAG_BOMB) << c.target_speed << " " << c.d;
    EXPECT_EQ(tried_to_fire(ship), c.drops);
    EXPECT_EQ(Object_Distance[ship], c.d);
    if (c.drops) {
      EXPECT_EQ(Object_Desired_Speed[ship], 0);
      // Its own range behind it (identity matrix: -z), on a free spot.
      EXPECT_EQ(Object_Destination[ship][0], 0);
      EXPECT_EQ(Object_Destination[ship][2], -R);
    } else {
      EXPECT_GT(Object_Desired_Speed[ship], 300) << "closes in";
      EXPECT_EQ(Object_Destination[ship][2], c.d) << "heads for the target";
    }
  }
}

TEST_F(Moves, WithoutShotBudgetBombAndAreaWeaponWaitAtTheirDistance) {
  Ai_Shot_Budget = 0;
  start(STRATEGY_LAY_MAG_BOMB);
  Object_Desired_Speed[ship] = 300;
  step_lay_mag_bomb(ship);   // target at rest 20000 away, within 3/4 R
  EXPECT_EQ(strategy(), STRATEGY_LAY_MAG_BOMB);
  // The ship stops but keeps its strategy, so a later step can still drop the bomb once there is
  // budget.
  EXPECT_EQ(Object_Desired_Speed[ship], 0);
  EXPECT_FALSE(tried_to_fire(ship));

  start(STRATEGY_AREA_SHOT);
  // Five eighths lies between a half and three quarters, the band in which the area weapon would
  // fire if it had budget.
  Object_Destination[ship][2] = R * 5 / 8;
  Object_Desired_Speed[ship] = 300;
  step_area_shot(ship);
  EXPECT_EQ(strategy(), STRATEGY_AREA_SHOT);
  EXPECT_EQ(Object_Desired_Speed[ship], 0);
  EXPECT_FALSE(tried_to_fire(ship));

  // Target 0 means no target. The speed and strategy are set again so that the earlier stop cannot
  // hide a change.
  set_target(ship, 0, 1);
  Object_Desired_Speed[ship] = 300;
  start(STRATEGY_LAY_MAG_BOMB);
  step_lay_mag_bomb(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 300) << "nothing happens without a target";
}

TEST_F(Moves, AreaWeaponReversesWhenTooCloseAndFiresBetweenHalfAndThreeQuarters) {
  Ai_Shot_Budget = 5;
  struct Case {
    // The lower limit belongs to the firing band: R / 2 fires, and one unit less makes the ship
    // back away while it keeps its strategy.
    i32 d, speed, next;
    bool fires;
  } cases[] = {
      {R / 2 - 1, -(M >> 1), STRATEGY_AREA_SHOT, false},
      {R / 2, 0, STRATEGY_REVERSE_AFTER_SHOT, true},
      {R * 3 / 4 - 1, 0, STRATEGY_REVERSE_AFTER_SHOT, true},
  };
  for (const Case &c : cases) {
    start(STRATEGY_AREA_SHOT);
    // The ship is at the origin, so with x and y cleared the distance to the destination is
    // exactly the case's value.
    for (i32 k = 0; k < 3; ++k) Object_Destination[ship][k] = 0;
    Object_Destination[ship][2] = c.d;
    Object_Reload_Delay[ship] = 0;
    step_area_shot(ship);
    EXPECT_EQ(strategy(), c.next) << c.d;
    EXPECT_EQ(Object_Desired_Speed[ship], c.speed) << c.d;
    EXPECT_EQ(tried_to_fire(ship), c.fires) << c.d;
  }
  // The point stays where the target was when the strategy was chosen.
  start(STRATEGY_AREA_SHOT);
  Object_Destination[ship][2] = R;
  // The enemy now stands 1000 away, near enough to make the ship reverse if the step measured to
  // the enemy instead of to the stored point.
  place(enemy, 0, 0, 1000);
  Object_Desired_Speed[ship] = 100;
  step_area_shot(ship);
  EXPECT_EQ(Object_Distance[ship], R);
  EXPECT_EQ(Object_Destination[ship][2], R);
  EXPECT_GT(Object_Desired_Speed[ship], 100) << "still closing on the old point";
}

TEST_F(Moves, AfterAnAreaShotItReversesFor910TicksFacingItsTarget) {
  start(STRATEGY_REVERSE_AFTER_SHOT, 910);
  // The step takes its facing from these shared values, so the test can supply recognisable
  // numbers in place of real angles.
  Point_Yaw = 777;
  Point_Pitch = 55;
  step_reverse_after_shot(ship);
  EXPECT_EQ(strategy(), STRATEGY_REVERSE_AFTER_SHOT);
  EXPECT_EQ(Object_Desired_Speed[ship], -(M >> 1));
  EXPECT_EQ(Object_Desired_Yaw[ship], 777);
  // The limit is passed, not reached: 910 ticks still reverse, and 911 end the manoeuvre.
  start(STRATEGY_REVERSE_AFTER_SHOT, 911);
  step_reverse_after_shot(ship);
  EXPECT_EQ(strategy(), STRATEGY_STAY);
}

TEST_F(Moves, ChargesHaveTheirSpeedFloorsAndIgnoreTheirTarget) {
  // The target straight ahead is the only thing the look-ahead could see.
  ::Setup[SETUP_SMALL_OBSTACLE_PASS] = 1;
  Object_Speed[ship] = 300;
  Object_Max_Turn_Angle[ship] = 100;
  Object_Max_Turn_Angle[enemy] = 100;
  Write_Rayon[enemy] = 500;
  place(enemy, 0, 0, 3000);
  // The enemy is entered in the candidate list by hand, since the look-ahead takes its obstacles
  // from there. The stamp is raised along with it, so the changed list does not carry the old
  // stamp.
  Collision_Candidate[Nof_Collision_Candidate++] = (u32)enemy;
  ++Collision_Candidate_Stamp;
  Object_Max_Energy[ship] = 0;   // close_on_target leaves the speed alone far off
  // The blade charge keeps at least 10 above the target's speed: 600 gives 610, and a reversing
  // target at -300 gives -290, so this floor can be negative. The second kamikaze case shows that
  // a speed of 700 is not lowered.
  struct Case {
    i32 strategy, target_speed, desired, floor;
  } cases[] = {
      {STRATEGY_KAMIKAZE, 0, 100, M >> 1},
      {STRATEGY_KAMIKAZE, 0, 700, 700},
      {STRATEGY_BLADE_CHARGE, 600, 100, 610},
      {STRATEGY_BLADE_CHARGE, -300, -400, -290},
  };
  for (const Case &c : cases) {
    start(c.strategy);
    Object_Speed[enemy] = c.target_speed;
    Object_Desired_Speed[ship] = c.desired;
    // These shared aiming values are filled in by hand because the charge steps use them; the
    // distance of 3000 must come back in Object_Distance.
    Target_Distance = 3000;
    Point_Yaw = 0;
    Point_Pitch = 0;
    Yaw_Offset = Pitch_Offset = 0;
    if (c.strategy == STRATEGY_KAMIKAZE) step_kamikaze(ship);
    else step_blade_charge(ship);
    // The floor is checked as a lower bound, which leaves a step free to choose a higher speed.
    EXPECT_GE(Object_Desired_Speed[ship], c.floor) << c.strategy << " " << c.desired;
    EXPECT_EQ(Object_Desired_Yaw[ship], 0) << "no turn around its own target";
    EXPECT_EQ(Object_Distance[ship], 3000);
  }
  // The same look-ahead turns a ship that is not charging this target.
  start(STRATEGY_CHASE);
  step_chase(ship);
  // This is the counter-check for the cases above. If the chase did not turn either, the obstacle
  // would not be in view and the charges would pass without proving anything. A change of yaw or
  // of pitch is enough.
  EXPECT_NE(Object_Desired_Yaw[ship] | Object_Desired_Pitch[ship], 0);

  // A switched-off target: the run does nothing.
  Object_Active[enemy] = 0;
  // The values are chosen to differ from what a running charge would leave: the speed would rise
  // and the yaw would go to 0.
  Object_Desired_Speed[ship] = 100;
  Object_Desired_Yaw[ship] = 4000;
  step_kamikaze(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 100);
  EXPECT_EQ(Object_Desired_Yaw[ship], 4000);
}

// ---------------------------------------------------------------- waypoint runs

TEST_F(Moves, WaypointRunOverTakesItsCombatModesStrategy) {
  waypoint(10, 0, 0, 50000);
  waypoint(11, 0, 0, 90000);
  // The table separates a run in progress, an empty run and damaged runs. When a run counts as
  // over, combat mode 2 leads to staying and mode 1 to holding and firing. The damaged numbers
  // must be rejected before they are used as indexes into the waypoint table.
  struct Case {
    i32 first, last, current, mode, next;
  } cases[] = {
      {10, 11, 11, 2, STRATEGY_WAYPOINTS},   // on its way
      {0, 0, 0, 2, STRATEGY_STAY},           // no run
      {0, 0, 0, 1, STRATEGY_HOLD_AND_FIRE},
      // Damaged runs count as over: outside the run, beyond the table, reversed.
      {10, 11, 12, 2, STRATEGY_STAY},
      {10, MAX_WAYPOINTS, 11, 2, STRATEGY_STAY},
      {11, 10, 11, 2, STRATEGY_STAY},
      {-5, 11, 11, 2, STRATEGY_STAY},
  };
  for (const Case &c : cases) {
    start(STRATEGY_WAYPOINTS);
    route(c.first, c.last, c.current);
    Object_Combat_Mode[ship] = (u8)c.mode;
    // A nonzero speed makes the stop at the end of a run visible.
    Object_Desired_Speed[ship] = 300;
    step_waypoints(ship);
    EXPECT_EQ(strategy(), c.next) << c.first << ".." << c.last << " at " << c.current;
    if (c.next != STRATEGY_WAYPOINTS) {
      EXPECT_EQ(Object_Desired_Speed[ship], 0);
      EXPECT_EQ(Object_Current_Waypoint[ship], c.current) << "left as it was";
    }
  }
}

TEST_F(Moves, GuardThatFindsAnEnemyInModeOneGoesToChaseIt) {
  // The target is cleared so that the guard has to find the enemy by itself.
  set_target(ship, 0, 1);
  start(STRATEGY_GUARD, 200);
  Object_Combat_Mode[ship] = 1;
  Object_Desired_Speed[ship] = 300;
  step_guard(ship);
  EXPECT_EQ(Object_Target[ship], enemy);
  // Finding an enemy raises the mode from 1 to 2, and mode 2 is what turns the attack into a
  // chase.
  EXPECT_EQ(Object_Combat_Mode[ship], 2);
  EXPECT_EQ(strategy(), STRATEGY_CHASE);
  EXPECT_EQ(Object_Desired_Speed[ship], 0) << "no run to fly";

  // Patrolling its run, nothing in reach: it flies on.
  set_target(ship, 0, 1);
  place(enemy, 0, 0, 10 * R);
  waypoint(20, 0, 0, 60000);
  waypoint(21, 60000, 0, 60000);
  route(20, 21, 20);
  start(STRATEGY_PATROL, 200);
  step_patrol(ship);
  EXPECT_EQ(Object_Target[ship], 0);
  EXPECT_EQ(strategy(), STRATEGY_PATROL);
  // The distance is measured to waypoint 20, straight ahead at 60000, which shows that the failed
  // search did not disturb the patrol.
  EXPECT_EQ(Object_Distance[ship], 60000);
  EXPECT_GT(Object_Desired_Speed[ship], 0);
}

TEST_F(Moves, MineLayerFiresAtAWaypointChangeUnlessTheMineIsCurrent) {
  waypoint(30, 0, 0, 100);   // within reach: passed at once
  waypoint(31, 0, 0, 80000);
  waypoint(32, 0, 0, 160000);
  for (i32 weapon : {3, MINE_KIND}) {
    // The run is restarted for each weapon because passing waypoint 30 moves the current one on to
    // 31.
    route(30, 32, 30);
    start(STRATEGY_LAY_MINES);
    Object_Weapon[ship] = (u8)weapon;
    Object_Reload_Delay[ship] = 0;
    step_lay_mines(ship);
    EXPECT_EQ(Object_Current_Waypoint[ship], 31);
    EXPECT_EQ(tried_to_fire(ship), weapon != MINE_KIND) << "weapon " << weapon;
  }
  // No change of waypoint, no mine.
  Object_Weapon[ship] = 3;
  // Waypoint 31 is 80000 away and cannot be passed in this step. The delay is cleared so that the
  // shot from a waypoint change is not mistaken for a new one.
  Object_Reload_Delay[ship] = 0;
  step_lay_mines(ship);
  EXPECT_EQ(Object_Current_Waypoint[ship], 31);
  EXPECT_FALSE(tried_to_fire(ship));
}

// ---------------------------------------------------------------- points and formations

TEST_F(Moves, GoToArrivesOnlyCloseAndSlow) {
  // Arrival means closer than half of this value, so 499 arrives and 500 does not, even at rest.
  Write_Rayon[ship] = 1000;
  // Both conditions must hold, and the speed limit is 120, itself excluded. The second case
  // differs from the first just in combat mode, which selects what follows the arrival.
  struct Case {
    i32 d, speed, mode, next;
  } cases[] = {
      {499, 119, 2, STRATEGY_STAY},
      {499, 119, 1, STRATEGY_HOLD_AND_FIRE},
      {499, 120, 2, STRATEGY_GO_TO_POINT},   // twice its braking step: still too fast
      {500, 0, 2, STRATEGY_GO_TO_POINT},
  };
  for (const Case &c : cases) {
    start(STRATEGY_GO_TO_POINT);
    Object_Destination[ship][0] = Object_Destination[ship][1] = 0;
    Object_Destination[ship][2] = c.d;
    Object_Speed[ship] = c.speed;
    Object_Desired_Speed[ship] = c.speed;
    Object_Combat_Mode[ship] = (u8)c.mode;
    step_go_to_point(ship);
    EXPECT_EQ(strategy(), c.next) << c.d << " at " << c.speed;
    EXPECT_EQ(Object_Distance[ship], c.d);
    // The distance is also left in the shared Target_Distance, not just in the object's own entry.
    EXPECT_EQ(Target_Distance, c.d);
    if (c.next != STRATEGY_GO_TO_POINT) {
      EXPECT_EQ(Object_Desired_Speed[ship], 0);
    }
  }
}

TEST_F(Moves, FormationPointIsTheSlotOffsetTurnedByTheLeader) {
  i32 leader = unit(FIGHTER, 1, 0);
  place(leader, 1000, 2000, 3000);
  // The leader turned a quarter right: its forward (+z) is world +x.
  const i32 m[9] = {0, 0, ONE, 0, ONE, 0, -ONE, 0, 0};
  for (i32 k = 0; k < 9; ++k) Object_Matrix[leader][k] = m[k];
  Object_Leader[ship] = (i16)leader;
  // Slot 0 shows the turn: (-6500, -1000, 13000) beside a leader at (1000, 2000, 3000) becomes
  // (14000, 1000, 9500). In the last three cases the slots form a single file behind the leader,
  // at (slot - 5) * 6500: slot 9 is 26000 back, 12 is 45500 back and 255 is 250 places back.
  struct Case {
    i32 slot, x, y, z;   // offset in the leader's frame
  } cases[] = {{0, -6500, -1000, 13000}, {5, 19500, 7500, -13000}, {8, 0, 10000, -19500},
               {9, 0, 0, -26000},        {12, 0, 0, -45500},       {255, 0, 0, -250 * 6500}};
  for (const Case &c : cases) {
    // World point: leader + rows of m times the offset.
    i32 wx = 1000 + c.z, wy = 2000 + c.y, wz = 3000 - c.x;
    place(ship, wx, wy, wz);
    Object_Team_Slot[ship] = (u8)c.slot;
    start(STRATEGY_FORMATION);
    step_formation(ship);
    EXPECT_EQ(Object_Distance[ship], 0) << "slot " << c.slot << " sits on its point";
    // Lifting the ship by 5000 must change the distance by just that much, which shows that the
    // formation point stays put when the ship moves.
    place(ship, wx, wy + 5000, wz);
    step_formation(ship);
    EXPECT_EQ(Object_Distance[ship], 5000) << "slot " << c.slot;
    EXPECT_EQ(strategy(), STRATEGY_FORMATION);
  }
}

TEST_F(Moves, FormationWithoutAValidLeaderTakesTheDefaultStrategy) {
  // The leader number is used as an index into the object tables, so values such as -7 or 30000
  // have to be turned away before anything is read through them. The result is the default
  // strategy, not an error.
  for (i32 leader : {0, 1, (i32)Nof_Universe_Object, -7, 30000}) {
    Object_Leader[ship] = (i16)leader;
    start(STRATEGY_FORMATION);
    step_formation(ship);
    EXPECT_EQ(strategy(), STRATEGY_STAY) << leader;
  }
}

TEST_F(Moves, ReturnFliesToTheInnerBoxThenChoosesAgain) {
  Playground_Size = 100001;   // 0.8 x: 80000.8, cut to 80000
  Playground_Height = 50001;  // 0.6 x: 30000.6, cut to 30000
  // The axes are clamped separately: x and y lie outside and are pulled in to 80000 and -30000,
  // while z at 30000 is inside and stays.
  place(ship, 200000, -90000, 30000);
  start(STRATEGY_RETURN_TO_PLAYGROUND);
  step_return_to_playground(ship);
  EXPECT_EQ(Object_Destination[ship][0], 80000);
  EXPECT_EQ(Object_Destination[ship][1], -30000);
  EXPECT_EQ(Object_Destination[ship][2], 30000);
  EXPECT_EQ(Object_Desired_Speed[ship], M);
  EXPECT_EQ(strategy(), STRATEGY_RETURN_TO_PLAYGROUND);
  // The opposite corner checks the other signs, with all three axes outside.
  place(ship, -300000, 60000, -150000);
  step_return_to_playground(ship);
  EXPECT_EQ(Object_Destination[ship][0], -80000);
  EXPECT_EQ(Object_Destination[ship][1], 30000);
  EXPECT_EQ(Object_Destination[ship][2], -80000);

  // Back inside with its target inside: the attack choice (mode 2: chase).
  place(ship, 0, 0, 0);
  step_return_to_playground(ship);
  EXPECT_EQ(strategy(), STRATEGY_CHASE);
  EXPECT_EQ(Object_Target[ship], enemy);
  // Leaving the strategy also clears the return speed, so the ship starts its new task from a
  // desired speed of 0.
  EXPECT_EQ(Object_Desired_Speed[ship], 0);
  // A target outside is dropped, then the default strategy.
  place(enemy, 0, 0, 200000);
  // The strategy is set again because the previous step already changed it to the chase.
  start(STRATEGY_RETURN_TO_PLAYGROUND);
  step_return_to_playground(ship);
  EXPECT_EQ(Object_Target[ship], 0);
  EXPECT_EQ(strategy(), STRATEGY_STAY);
}

// ---------------------------------------------------------------- races

class RaceSteps : public Moves {
 protected:
  // The base SetUp comes first because it prepares the ship whose target and route are changed
  // here. The four waypoints form a loop on the ground whose last point lies 4000 from the first.
  void SetUp() override {
    Moves::SetUp();
    set_target(ship, 0, 1);
    waypoint(40, 0, 0, 0);
    waypoint(41, 100000, 0, 0);
    waypoint(42, 100000, 0, 100000);
    waypoint(43, 4000, 0, 0);
    // The ship starts at the origin with waypoint 41 as its goal, so its course is along +x.
    route(40, 43, 41);
  }
};

TEST_F(RaceSteps, RacersWaitUntilTheStartSignal) {
  for (i32 stage : {0, 2, 6}) {
    MisLogicStg = stage;
    for (i32 s : {STRATEGY_RACE, STRATEGY_RACE_CLIMB, STRATEGY_RACE_REVERSE}) {
      // An age of 1000 is past the time limits of both the climb (273) and the reverse (91). If
      // these strategies did not wait, they would change here.
      start(s, 1000);
      Object_Desired_Yaw[ship] = 1234;
      Object_Desired_Pitch[ship] = 567;
      Object_Desired_Speed[ship] = 89;
      // The step is looked up by strategy number, so this also checks that the three race
      // strategies lead to steps that wait.
      ai_step_of(s)(ship);
      EXPECT_EQ(strategy(), s) << "stage " << stage;
      EXPECT_EQ(Object_Desired_Yaw[ship], 1234);
      EXPECT_EQ(Object_Desired_Pitch[ship], 567);
      EXPECT_EQ(Object_Desired_Speed[ship], 89);
    }
  }
  // Running (7) or over (8..10) it heads for its waypoint, along +x.
  i32 yaw = 0, pitch = 0;
  // The expected yaw is computed from the offset to the waypoint, which equals its position
  // because the ship is at the origin.
  direction_angles(100000, 0, 0, yaw, pitch);
  for (i32 stage : {7, 8, 10}) {
    MisLogicStg = stage;
    start(STRATEGY_RACE);
    Object_Desired_Yaw[ship] = 1234;
    step_race(ship);
    EXPECT_EQ(Object_Desired_Yaw[ship], yaw) << "stage " << stage;
  }
}

TEST_F(RaceSteps, PitchAimsLowerWhileTheWaypointIsFar) {
  // The lowering begins exactly at 25000 and grows exactly at 40000; one unit less still belongs
  // to the nearer band.
  struct Case {
    i32 x, lower;
  } cases[] = {{24999, 0}, {25000, 46}, {39999, 46}, {40000, 228}};
  for (const Case &c : cases) {
    waypoint(41, c.x, 0, 0);
    route(40, 43, 41);
    start(STRATEGY_RACE);
    step_race(ship);
    EXPECT_EQ(Object_Distance[ship], c.x);
    // The expectation is relative to Point_Pitch, the direct aim that the step has worked out.
    // add_angles keeps the lowered pitch within the circle when it would drop below 0.
    EXPECT_EQ(Object_Desired_Pitch[ship], add_angles(Point_Pitch, -c.lower)) << c.x;
  }
}

TEST_F(RaceSteps, ReverseAt500For91TicksThenRaceOn) {
  start(STRATEGY_RACE_REVERSE, 91);
  step_race_reverse(ship);
  EXPECT_EQ(strategy(), STRATEGY_RACE_REVERSE);
  EXPECT_EQ(Object_Desired_Speed[ship], -500);
  start(STRATEGY_RACE_REVERSE, 92);
  step_race_reverse(ship);
  EXPECT_EQ(strategy(), STRATEGY_RACE);
  // The clock restarts with the change, so the race strategy does not inherit the age of the
  // reverse.
  EXPECT_EQ(Object_Strategy_Time[ship], NOW);
}

TEST_F(RaceSteps, ClimbPointAtTheStartOfTheRunWrapsToTheLastWaypoints) {
  // Current 40 is the first: the one before is 43, the one before that 42.
  // Near 40 (under 15000) the point is halfway between 43 and 40, 15000
  // up: (2000, 15000, 0).
  route(40, 43, 40);
  place(ship, 2000, 12000, 2000);   // 3606 from that point, 12329 from waypoint 40
  start(STRATEGY_RACE_CLIMB, 100);
  step_race_climb(ship);
  EXPECT_EQ(Object_Current_Waypoint[ship], 40);
  EXPECT_EQ(strategy(), STRATEGY_RACE) << "near the point: climbed over";

  // The ship is 11358 from waypoint 40, still under 15000, so the halfway point applies. At 7071
  // from that point it is not near enough to end the climb.
  place(ship, 2000, 10000, -5000);  // 7071 from it
  start(STRATEGY_RACE_CLIMB, 100);
  step_race_climb(ship);
  EXPECT_EQ(strategy(), STRATEGY_RACE_CLIMB);
  i32 yaw = 0, pitch = 0;
  // The offset from the ship to the point: 2000 - 2000, 15000 - 10000 and 0 + 5000.
  direction_angles(0, 5000, 5000, yaw, pitch);
  EXPECT_EQ(Object_Desired_Yaw[ship], yaw) << "climbs toward the point";
  EXPECT_EQ(Object_Desired_Pitch[ship], pitch);
  start(STRATEGY_RACE_CLIMB, 274);
  step_race_climb(ship);
  EXPECT_EQ(strategy(), STRATEGY_RACE) << "after 273 ticks it gives up";

  // Farther off the point lies ahead of 43 on the leg from 42:
  // 43 + (43 - 42) / 8 = (4000 - 12000, 0, -12500), then 15000 up.
  place(ship, -8000, 12000, -12500);   // 3000 below it, 19079 from waypoint 40
  start(STRATEGY_RACE_CLIMB, 100);
  step_race_climb(ship);
  EXPECT_EQ(strategy(), STRATEGY_RACE);
  // This position is 16860 from waypoint 40, so the farther climb point is still the one in use.
  // Being 7000 from it does not count as near, while 3000 did.
  place(ship, -8000, 8000, -12500);
  start(STRATEGY_RACE_CLIMB, 100);
  step_race_climb(ship);
  EXPECT_EQ(strategy(), STRATEGY_RACE_CLIMB) << "7000 below it";
}

// ---------------------------------------------------------------- speed steps

TEST_F(Moves, SpeedStepCycleAndTheEnergyAfterItsLastStep) {
  const i32 steps[4] = {1000, 2000, 3000, 4000};
  for (i32 k = 0; k < 4; ++k) Object_Speed_Step[ship][k] = steps[k];
  Object_Max_Energy[ship] = 5000;
  Object_Energy[ship] = 3000;
  // A ship flying exactly at a step goes to the next one, and from the last it returns to the
  // first. 1500 matches no step and is left alone, while 500, below them all, is raised to 1000.
  struct Case {
    i32 speed, next;
  } cases[] = {{500, 1000}, {1000, 2000}, {2000, 3000}, {3000, 4000}, {1500, 1500}, {4000, 1000}};
  for (const Case &c : cases) {
    start(STRATEGY_SPEED_CYCLING, 2731);
    Object_Speed[ship] = Object_Desired_Speed[ship] = c.speed;
    step_speed_cycling(ship);
    EXPECT_EQ(Object_Desired_Speed[ship], c.next) << c.speed;
    EXPECT_EQ(Object_Strategy_Time[ship], NOW);
  }
  // The last case starts from 4000, so the energy read here is the one left by the return to the
  // first step. It began at 3000, so 200 cannot be a leftover.
  EXPECT_EQ(Object_Energy[ship], 200) << "set to 200 after the last step";

  start(STRATEGY_SPEED_CYCLING, 2730);
  Object_Speed[ship] = Object_Desired_Speed[ship] = 1000;
  step_speed_cycling(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 1000) << "not yet";
  start(STRATEGY_SPEED_CYCLING, 3000);
  // The speed still lags behind the desired 1000. Although the age of 3000 is past the limit, the
  // cycle does not move on to 2000.
  Object_Speed[ship] = 900;
  step_speed_cycling(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 1000) << "still changing speed";
  // The clock restarts even though the speed step did not change, so the wait begins again from
  // here.
  EXPECT_EQ(Object_Strategy_Time[ship], NOW);
}

}  // namespace
