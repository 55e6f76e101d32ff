/*
 * Checks how a ship is steered along a run of waypoints and how its desired speed is chosen, on
 * the way and behind a target. The fixture lays out one short route and one ship in the shared
 * world arrays; a test places the ship, sets what the previous step would have left, calls a
 * navigation function and reads the arrays back. Reaching a waypoint moves Object_Current_Waypoint
 * on, so a test that reuses one sets it back first. The last three tests call the speed functions
 * directly and pass target distance or aim offsets through globals.
 */
#include <gtest/gtest.h>

#include "core/angles.h"
#include "game/fleetrec.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "game/waypoints.h"
#include "graphics/palette.h"
#include "motion_fixture.h"
#include "support/recorder.h"
#include "world/neighbours.h"
#include "world/pools.h"
#include "world/strategies.h"

namespace {

using namespace motion_test;

class Waypoints : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    Local_Player = 0;
    Player_Object = 0;
    GamLogic = 0;
    Mission_Over = 0;
    Pilot_Nof_Laps = 1;
    Nof_Active_Object = 0;
    Lap_Clock_Minutes = Lap_Clock_Seconds = 0;
    // The pixel values differ from entry to entry, so a face colour tells which palette entry it
    // came from: entry 158 gives 0x4000 + 158.
    for (i32 k = 0; k < PALETTE_ENTRIES; k++) Palette_Pixel[k] = static_cast<u16>(0x4000 + k);
    // A triangle of waypoints 10 .. 12, 100,000 apart.
    for (i32 w = 0; w < 3; w++) {
      Waypoint[10 + w] = Waypoint_Record{};
      Waypoint[10 + w].X = w * 100000;
      Waypoint[10 + w].Z = w == 1 ? 100000 : 0;
      Waypoint[10 + w].Speed = 700 + w;
      Waypoint[10 + w].Speed_Cap = 900;
    }
    ship = add_unit();
    Object_First_Waypoint[ship] = Object_Current_Waypoint[ship] = 10;
    Object_Last_Waypoint[ship] = 12;
    // 5999 seconds is 99:59, far from the 125 that the lap test expects the finish to write.
    Object_Race_Time[ship] = 5999;
  }
  // The offset goes on X alone, so dx is the exact distance to the waypoint.
  void place_at(i32 w, i32 dx = 0) {
    Write_Position[ship][0] = Waypoint[w].X + dx;
    Write_Position[ship][1] = Waypoint[w].Y;
    Write_Position[ship][2] = Waypoint[w].Z;
  }
  i32 ship = 0;
};

// The radius is a strict limit: 7999 reaches the waypoint and 8000 does not. It grows to 100,000
// for the player's ship under GamLogic 8 but stays at 8000 under GamLogic 1. Strategy 16 is
// expected when a ship other than the player's arrives; the player's ship keeps 4.
TEST_F(Waypoints, AWaypointIsReachedInsideItsRadius) {
  struct {
    bool player;
    i32 logic, dx;
    bool reached;
  } cases[] = {{false, 0, 7999, true}, {false, 0, 8000, false}, {true, 8, 99999, true},
               {true, 8, 100000, false}, {true, 1, 7999, true}, {true, 1, 8000, false}};
  for (auto c : cases) {
    Player_Object = c.player ? ship : 0;
    GamLogic = c.logic;
    Object_Current_Waypoint[ship] = 11;
    Object_Strategy[ship] = STRATEGY_WAYPOINTS;
    place_at(11, c.dx);
    navigate_to_waypoint(ship);
    EXPECT_EQ(Object_Current_Waypoint[ship], c.reached ? 12 : 11) << c.player << " " << c.logic << " " << c.dx;
    EXPECT_EQ(Object_Strategy[ship], c.reached && !c.player ? 16 : 4) << c.player << " " << c.dx;
  }
}

// Three limits take turns here. 700 is below both others and passes unchanged, 20000 is cut to the
// cap of 900, and with the cap raised to 30000 the distance to the next waypoint divided by 18
// decides. The straight line there is about 136,600 long, so that quotient is at least 7,500.
TEST_F(Waypoints, OnReachingTheSpeedIsTheWaypointsCutByDistanceAndCap) {
  place_at(10, 7000);   // the next waypoint is about 95,000 + 47,500 away
  navigate_to_waypoint(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 700);
  Waypoint[10].Speed = 20000;
  // The call before moved the ship on to waypoint 11; without this reset the next call would not
  // be an arrival at 10.
  Object_Current_Waypoint[ship] = 10;
  navigate_to_waypoint(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 900);   // the cap
  Waypoint[10].Speed_Cap = 30000;
  Object_Current_Waypoint[ship] = 10;
  navigate_to_waypoint(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], Object_Distance[ship] / 18);
}

// The lap count rises on passing the first waypoint, so the start makes it 1 and the finish 2,
// which is above Pilot_Nof_Laps and ends the mission. The race time comes from the mission clock,
// 2 x 60 + 5 = 125, and the best lap from the lap clock, where 1:10 beats the stored 99:59.
TEST_F(Waypoints, OneLapOfThreeEndsAtTheSecondPassageOfTheFirst) {
  Service_Recorder recorder;
  Player_Object = ship;
  GamLogic = 1;
  Mission_Minutes = 2;
  Mission_Seconds_Count = 5;
  Player[0].Score_Block[42] = 99;
  Player[0].Score_Block[43] = 59;
  // First passage of the first waypoint: lap 1 begins, no time compared.
  Lap_Clock_Minutes = 0;
  Lap_Clock_Seconds = 30;
  place_at(10);
  navigate_to_waypoint(ship);
  EXPECT_EQ(Object_Lap[ship], 1);
  EXPECT_EQ(Lap_Clock_Seconds, 0);
  EXPECT_EQ(Player[0].Score_Block[43], 59u);
  for (i32 w : {11, 12}) {
    place_at(w);
    navigate_to_waypoint(ship);
  }
  EXPECT_EQ(Object_Current_Waypoint[ship], 10);   // round again
  EXPECT_EQ(Object_Race_Pole_No[ship], 2);
  EXPECT_EQ(Mission_Over, 0);
  Lap_Clock_Minutes = 1;
  Lap_Clock_Seconds = 10;
  place_at(10);
  navigate_to_waypoint(ship);
  EXPECT_EQ(Object_Lap[ship], 2);
  EXPECT_EQ(Object_Race_Time[ship], 125);
  EXPECT_EQ(Player[0].Score_Block[44], 125u);
  EXPECT_EQ(Player[0].Score_Block[42], 1u);
  EXPECT_EQ(Player[0].Score_Block[43], 10u);
  EXPECT_EQ(Mission_Over, 1);
  auto beeps = recorder.calls_of("play_sound");
  ASSERT_EQ(beeps.size(), 3u);
  for (auto &b : beeps) EXPECT_EQ(b.args, (std::vector<i32>{Button_Sound, 8000, 127}));
  EXPECT_EQ(recorder.count("prepare_end_of_race_message"), 1);
  EXPECT_EQ(recorder.count("screen_message"), 1);
  // Two waypoint events per lap passage (the gate, then the lap), one per
  // other gate.
  EXPECT_EQ(recorder.count("queue_waypoint_event"), 6);
}

// The best time is stored as 0 minutes 70 seconds, equal to the lap of 1:10 but written
// differently. Had the equal lap been stored, the slots would read 1 and 10.
TEST_F(Waypoints, AnEqualLapKeepsTheBest) {
  Player_Object = ship;
  GamLogic = 1;
  Pilot_Nof_Laps = 3;
  Object_Lap[ship] = 1;
  Player[0].Score_Block[42] = 0;
  Player[0].Score_Block[43] = 70;
  Lap_Clock_Minutes = 1;
  Lap_Clock_Seconds = 10;
  place_at(10);
  navigate_to_waypoint(ship);
  EXPECT_EQ(Object_Lap[ship], 2);
  EXPECT_EQ(Player[0].Score_Block[42], 0u);
  EXPECT_EQ(Player[0].Score_Block[43], 70u);
  EXPECT_EQ(Mission_Over, 0);
}

// Pole numbers count from the route's first waypoint, so passing waypoint 10 makes pole 0 the
// passed one and pole 1 the next, which also becomes the ship's target. The five faces probe the
// limits: colours 1 to 234 change, while 0, 235 and a face of type 1 stay as they are.
TEST_F(Waypoints, PolesOfTheGatesAreRecolouredOnTheirRawColours) {
  Player_Object = ship;
  GamLogic = 1;
  i32 poles[2];
  for (i32 k = 0; k < 2; k++) {
    poles[k] = wb_add_object(3, 5, 37);
    Object_Race_Pole_No[poles[k]] = static_cast<u8>(k);
    Active_Object_List[Nof_Active_Object++] = static_cast<u32>(poles[k]);
    const u16 colours[5] = {0, 1, 234, 235, 5};
    for (i32 f = 0; f < 5; f++) {
      Universe_Face[Object_First_Face[poles[k]] + f].Color = colours[f];
      Universe_Face[Object_First_Face[poles[k]] + f].Type = f == 4 ? 1 : 0;
    }
  }
  place_at(10);
  navigate_to_waypoint(ship);
  auto colour = [](i32 pole, i32 f) { return Universe_Face[Object_First_Face[pole] + f].Color; };
  const u16 passed = Palette_Pixel[158], next = Palette_Pixel[162];
  const u16 expected[2][5] = {{0, passed, passed, 235, 5}, {0, next, next, 235, 5}};
  for (i32 k = 0; k < 2; k++)
    for (i32 f = 0; f < 5; f++) EXPECT_EQ(colour(poles[k], f), expected[k][f]) << k << " " << f;
  EXPECT_EQ(Object_Target[ship], poles[1]);
  // No pole for the next gate: the target is cleared.
  place_at(11);
  navigate_to_waypoint(ship);
  EXPECT_EQ(Object_Target[ship], 0);
}

// Object_Distance holds the previous step's distance, so closing is how much nearer the ship came.
// With a limit of 100, 800 drops by 4 x 100 to 400, or by 8 x 100 to 0 on a route, which the lower
// bound lifts to 10. A closing of 701 at speed 800 gains 50, and so does one of only 20.
TEST_F(Waypoints, TurningAwayLosesFourTimesTheBrakingLimitOrEightOnARoute) {
  Waypoint[10].Speed = 5000;   // no cap in the way
  place_at(11, 50000);
  Object_Speed[ship] = 800;
  struct {
    bool route;
    i32 closing, expected;
  } cases[] = {{false, 100, 400}, {false, -300, 400}, {true, 100, 0}, {true, -300, 0},
               {false, 701, 850}, {false, 20, 850}, {true, 701, 850}};
  for (auto c : cases) {
    Object_Desired_Speed[ship] = 800;
    Object_Distance[ship] = 50000 + c.closing;
    Object_Current_Waypoint[ship] = 11;
    if (c.route) follow_waypoint_route(ship);
    else navigate_to_waypoint(ship);
    // At least 10 while the cap is above 10.
    EXPECT_EQ(Object_Desired_Speed[ship], std::max(c.expected, 10)) << c.route << " " << c.closing;
    EXPECT_EQ(Object_Distance[ship], 50000);
  }
}

// The cap slides from waypoint 11's 900 towards 5000 with distance. Here reach is 2500 x 5000 / 50
// + 9000 = 259,000, so at 20,000 the cap is 900 + 316 = 1216. At 9000 the ship is inside its
// stopping distance of 10,000 and loses one limit of 50, giving 950.
TEST_F(Waypoints, NearTheNextWaypointTheCapFallsAndTheSpeedBrakes) {
  // Stopping from 1000 at a braking limit of 50 takes 10,000.
  Object_Acceleration_Limit[ship] = 50;
  Waypoint[10].Speed = 5000;
  Object_Speed[ship] = 1000;
  const i64 reach = (5000 >> 1) * 5000 / 50 + 9000;
  auto cap_at = [&](i64 d) { return static_cast<i32>(900 + (5000 - 900) * d / reach); };
  struct {
    i32 d, expected;
  } cases[] = {{20000, cap_at(20000)}, {9000, 950}};
  for (auto c : cases) {
    Object_Current_Waypoint[ship] = 11;
    place_at(11, c.d);
    Object_Desired_Speed[ship] = 1000;
    Object_Distance[ship] = c.d + 1000;
    navigate_to_waypoint(ship);
    EXPECT_EQ(Object_Desired_Speed[ship], c.expected) << c.d;
  }
  // Off course beyond the maximum a third more goes.
  // Off course (receding) above the maximum a third more goes, then the cap.
  Object_Desired_Speed[ship] = 1900;
  Object_Distance[ship] = 8500;
  navigate_to_waypoint(ship);
  // Receding by 500 takes 4 x 50 off 1900, then a third of 1700: 1700 - 566 = 1134. The cap at
  // 9000 is 1042 and wins; once it is lifted, 1134 remains.
  EXPECT_EQ(Object_Desired_Speed[ship], std::min(1900 - 200 - (1900 - 200) / 3, cap_at(9000)));
  Waypoint[11].Speed_Cap = 5000;   // no cap left
  Object_Desired_Speed[ship] = 1900;
  Object_Distance[ship] = 8500;
  navigate_to_waypoint(ship);
  EXPECT_EQ(Object_Desired_Speed[ship], 1900 - 200 - (1900 - 200) / 3);
}

// Both strategies go back to the first waypoint after the last; strategy 6 is kept, while 4 turns
// into 28.
TEST_F(Waypoints, APatrolStartsOverAPlainRouteEndsInStay) {
  for (i32 strategy : {6, 4}) {
    Object_Strategy[ship] = static_cast<u8>(strategy);
    Object_Current_Waypoint[ship] = 12;
    place_at(12);
    follow_waypoint_route(ship);
    EXPECT_EQ(Object_Current_Waypoint[ship], 10);
    EXPECT_EQ(Object_Strategy[ship], strategy == 6 ? 6 : 28);
  }
  // Also reached at less than twice the speed.
  Object_Current_Waypoint[ship] = 11;
  place_at(11, 9000);
  // 9000 is below 2 x 4600 = 9200, so the ship's speed makes this an arrival.
  Object_Speed[ship] = 4600;
  follow_waypoint_route(ship);
  EXPECT_EQ(Object_Current_Waypoint[ship], 12);
}

// The table ends at index 671. A run that starts below 0, ends past 671 or has its last before its
// first leaves the ship's waypoint and speed alone. In a good run, a current waypoint outside it
// is replaced by the first one, as 9999 becomes 600.
TEST_F(Waypoints, NoRouteIsReadOutsideTheRunOrTheTable) {
  struct {
    i32 first, last, current, expected_current;
  } cases[] = {{700, 702, 700, 700}, {-1, 2, 0, 0}, {12, 10, 11, 11}, {600, 671, 9999, 600}, {10, 12, -5, 10}};
  Write_Position[ship][0] = 1000000000;   // nothing is reached
  for (auto c : cases) {
    Object_First_Waypoint[ship] = c.first;
    Object_Last_Waypoint[ship] = c.last;
    Object_Current_Waypoint[ship] = c.current;
    Object_Desired_Speed[ship] = 333;
    navigate_to_waypoint(ship);
    follow_waypoint_route(ship);
    EXPECT_EQ(Object_Current_Waypoint[ship], c.expected_current) << c.first;
    if (c.first > c.last || c.last >= 672 || c.first < 0) {
      EXPECT_EQ(Object_Desired_Speed[ship], 333) << c.first;
    }
  }
}

// The leader's speed counts without its sign: with -400, the start of 5 at 3100 rises to 400. The
// last argument is the ceiling, so 1500 comes down to 1000 and a far leader brings the ship up to
// 1000.
TEST_F(Waypoints, KeepingDistanceBehindALeader) {
  Object_Speed[ship] = 0;   // no braking distance
  struct {
    i32 distance, start, expected;
  } cases[] = {{4400, 500, 400}, {4600, 500, 405}, {1300, 500, 392}, {1200, 500, 325}, {500, 500, 0},
               {1000, 500, 200}, {20000, 500, 1000}, {9000, 500, 450}, {3100, 5, 400},
               {60000, 10, 1000}, {3100, 1500, 1000}};
  for (auto c : cases) {
    Target_Distance = c.distance;
    Object_Desired_Speed[ship] = c.start;
    keep_distance_to_target(ship, -400, 1000);
    EXPECT_EQ(Object_Desired_Speed[ship], c.expected) << c.distance;
  }
  // Too near for the braking distance: 2 x the limit less.
  Object_Speed[ship] = 100;   // 50 x 100 / 100 + 600 = 650
  Target_Distance = 600;
  Object_Desired_Speed[ship] = 500;
  keep_distance_to_target(ship, 400, 1000);
  EXPECT_EQ(Object_Desired_Speed[ship], 300);
}

// Offsets wrap at 16,384, so 15800 means 584 the other way and stays within the far band that
// leaves the speed alone. Near the target the bands are narrower: an offset of 600 is ignored at
// 20,000 but brakes 500 to 200 at 10,000.
TEST_F(Waypoints, BrakingByTheAimOffsetInBands) {
  Object_Speed[ship] = 500;   // far is beyond 32 x 500 = 16,000
  struct {
    i32 yaw, pitch, distance, expected;
  } cases[] = {{600, 0, 20000, 500}, {15800, 600, 20000, 500}, {1000, 0, 20000, 300}, {2000, 14400, 20000, 200},
               {3000, 0, 20000, 50},  {200, 16200, 10000, 500}, {400, 0, 10000, 300}, {0, 600, 10000, 200},
               {700, 0, 10000, 50},   {700, 0, 3000, 0}};
  for (auto c : cases) {
    Yaw_Offset = c.yaw;
    Pitch_Offset = c.pitch;
    Object_Desired_Speed[ship] = 500;
    brake_by_aim_offset(ship, c.distance);
    EXPECT_EQ(Object_Desired_Speed[ship], c.expected) << c.yaw << " " << c.pitch << " " << c.distance;
  }
  // Slow and far: left alone.
  Yaw_Offset = 3000;
  Object_Desired_Speed[ship] = 50;
  brake_by_aim_offset(ship, 20000);
  EXPECT_EQ(Object_Desired_Speed[ship], 50);
}

// Inside the braking distance the speed goes straight to 0. Beyond it the gain is 30, and half of
// that when the target is still fairly near or the ship's energy is low.
TEST_F(Waypoints, ClosingOnATarget) {
  Object_Speed[ship] = 100;   // braking distance 650
  struct {
    i32 distance, desired, energy, expected;
  } cases[] = {{600, 500, 1000, 0}, {1000, 500, 1000, 515}, {5000, 500, 1000, 530}, {5000, 500, 200, 515}};
  for (auto c : cases) {
    Target_Distance = c.distance;
    Object_Desired_Speed[ship] = c.desired;
    Object_Energy[ship] = c.energy;
    close_on_target(ship);
    EXPECT_EQ(Object_Desired_Speed[ship], c.expected) << c.distance << " " << c.energy;
  }
}

}  // namespace
