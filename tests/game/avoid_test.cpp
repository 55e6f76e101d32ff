// The look-ahead's grid, its choice with inertia, the escape, the probes;
// and the racers' spacing.
#include <gtest/gtest.h>

#include "core/angles.h"
#include "core/fixed.h"
#include "core/objtypes.h"
#include "game/avoid.h"
#include "game/collisions.h"
#include "game/gameloop.h"
#include "platform/startup.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"

namespace {

constexpr i32 WAR_SHIP = 16;

class Avoid : public testing::Test {
 protected:
  void SetUp() override {
    init_object_types();
    wb_reset_world();
    clear_random_script();
    ::Setup[SETUP_SMALL_OBSTACLE_PASS] = ::Setup[SETUP_LARGE_OBSTACLE_PASS] = 1;
    Player_Object = 0;
    GamLogic = 1;
    Nof_Collision_Candidate = 0;
    ++Collision_Candidate_Stamp;
    o = ship(0, 0, 0);
    Object_Speed[o] = 300;
    Object_Avoid_A[o] = Object_Avoid_B[o] = 3;
    for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = Identity_Matrix[k];
  }
  void TearDown() override { clear_random_script(); }
  i32 ship(i32 x, i32 y, i32 z, i32 r = 200) {
    i32 s = wb_add_object(1, 0, WAR_SHIP);
    Object_Class[s] = 6;
    Object_Active[s] = 1;
    Write_Position[s][0] = x;
    Write_Position[s][1] = y;
    Write_Position[s][2] = z;
    Write_Rayon[s] = r;
    Object_Max_Speed[s] = 1000;
    Object_Max_Turn_Angle[s] = 100;
    Object_Fleet_No[s] = 2;
    return s;
  }
  void candidate(i32 c) {
    Collision_Candidate[Nof_Collision_Candidate++] = static_cast<u32>(c);
    ++Collision_Candidate_Stamp;
  }
  i32 free_cells() const {
    i32 n = 0;
    for (auto &row : Avoid_Grid)
      for (u8 c : row) n += c;
    return n;
  }
  i32 o = 0;
};

TEST(AvoidCells, CellsSpan1137UnitsAroundStraightAhead) {
  struct {
    i32 angle, cell;
  } cases[] = {{0, 3}, {1136, 3}, {-1136, 3}, {1137, 4}, {-1137, 2}, {3411, 6}, {8192, 6}, {-8192, 0}, {-3410, 1}};
  for (const auto &c : cases) EXPECT_EQ(avoid_grid_cell(c.angle), c.cell) << c.angle;
}

TEST_F(Avoid, NoLookAheadAtRestForThePlayerOrWithBothPassesOff) {
  candidate(ship(0, 0, 3000));
  Avoid_Moving_Count = 5;
  Object_Avoid_A[o] = 1;
  Object_Speed[o] = 0;
  EXPECT_EQ(find_free_direction(o, 1, -1), 0);
  EXPECT_EQ(Avoid_Moving_Count, 0);
  EXPECT_EQ(Object_Avoid_A[o], 1);
  Object_Speed[o] = 300;
  Player_Object = static_cast<u32>(o);
  EXPECT_EQ(find_free_direction(o, 1, -1), 0);
  EXPECT_EQ(Object_Avoid_A[o], 1);
  Player_Object = 0;
  ::Setup[SETUP_SMALL_OBSTACLE_PASS] = ::Setup[SETUP_LARGE_OBSTACLE_PASS] = 0;
  EXPECT_EQ(find_free_direction(o, 1, -1), 0);
  EXPECT_EQ(Object_Avoid_A[o], 3);
  EXPECT_EQ(Object_Avoid_B[o], 3);
}

// An obstacle straight ahead blocks the centre cell only; with the wanted
// course straight ahead a neighbour (cost 4) wins over a diagonal (8), the
// first in scan order (column 2 before 4, within a column the higher row).
TEST_F(Avoid, TheCheapestFreeCellInScanOrderUnlessTheCurrentTies) {
  i32 rock = ship(0, 0, 3000);
  Object_Speed[rock] = 50;
  candidate(rock);
  EXPECT_EQ(find_free_direction(o, 1, -1), 1);
  EXPECT_EQ(Avoid_Moving_Count, 1);
  EXPECT_EQ(Avoid_Grid[3][3], 0);
  EXPECT_EQ(free_cells(), 48);
  EXPECT_EQ(Object_Avoid_A[o], 3);
  EXPECT_EQ(Object_Avoid_B[o], 2);
  EXPECT_EQ(Object_Desired_Yaw[o], add_angles(0, -1137));
  EXPECT_EQ(Object_Desired_Pitch[o], 0);
  // The current choice of equal cost stays.
  Object_Avoid_B[o] = 4;
  Object_Desired_Yaw[o] = Object_Desired_Pitch[o] = 0;
  EXPECT_EQ(find_free_direction(o, 1, -1), 1);
  EXPECT_EQ(Object_Avoid_B[o], 4);
  // A stored choice outside the grid counts as straight ahead.
  Object_Avoid_A[o] = Object_Avoid_B[o] = 200;
  Object_Desired_Yaw[o] = Object_Desired_Pitch[o] = 0;
  EXPECT_EQ(find_free_direction(o, 1, -1), 1);
  EXPECT_EQ(Object_Avoid_B[o], 2);
  // Obstacles that cannot move count only when all do; the ignored one
  // never.
  Object_Avoid_A[o] = Object_Avoid_B[o] = 3;
  Object_Max_Speed[rock] = 0;
  EXPECT_EQ(find_free_direction(o, 0, -1), 0);
  Object_Max_Speed[rock] = 1000;
  EXPECT_EQ(find_free_direction(o, 1, rock), 0);
  EXPECT_EQ(find_free_direction(o, 1, o + 500), 1);   // outside the universe: none ignored
}

TEST_F(Avoid, BoxedInTheShipEscapesTowardACorner) {
  i32 wall = ship(0, 0, 300, 5000);   // gap 0: a quarter turn each way
  candidate(wall);
  script_random_values({1, 0});
  EXPECT_EQ(find_free_direction(o, 1, -1), 1);
  EXPECT_EQ(free_cells(), 0);
  EXPECT_EQ(Object_Avoid_A[o], 6);
  EXPECT_EQ(Object_Avoid_B[o], 0);
  // Below -12500 always upward to row 0, one draw for the column.
  Object_Avoid_A[o] = Object_Avoid_B[o] = 3;
  Write_Position[o][1] = Write_Position[wall][1] = -13000;
  script_random_values({1});
  EXPECT_EQ(find_free_direction(o, 1, -1), 1);
  EXPECT_EQ(random_script_left(), 0);
  EXPECT_EQ(Object_Avoid_A[o], 0);
  EXPECT_EQ(Object_Avoid_B[o], 6);
  // On the border already: it stays there without a draw.
  EXPECT_EQ(find_free_direction(o, 1, -1), 1);
  EXPECT_EQ(Object_Avoid_A[o], 0);
  EXPECT_EQ(Object_Avoid_B[o], 6);
}

// A large fixed wall across the course: every probe path crosses one of
// its faces.
TEST_F(Avoid, ProbePathsFindLargeObstaclesByTheirFaces) {
  i32 wall = wb_add_object(4, 1, 32);
  Object_Class[wall] = 2;
  Write_Position[wall][2] = 4000;
  Write_Rayon[wall] = 30000;
  Object_Max_Turn_Angle[wall] = 0;
  const i32 corner[4][3] = {{-20000, -20000, 4000}, {20000, -20000, 4000}, {20000, 20000, 4000}, {-20000, 20000, 4000}};
  Face &f = Universe_Face[Object_First_Face[wall]];
  f.Nof_Sides = 4;
  for (i32 k = 0; k < 4; ++k) {
    wb_set_coord(wall, k, corner[k][0], corner[k][1], corner[k][2]);
    f.Coord[k] = static_cast<u32>(Object_First_Coord[wall] + k);
  }
  f.Object_Normal[0] = f.Object_Normal[1] = 0;
  f.Object_Normal[2] = FIXED_ONE_2_30;
  f.Object_Plane_D = -4000 * 32;
  for (i32 k = 0; k < 3; ++k) {
    f.Box[k] = corner[0][k];
    f.Box[3 + k] = corner[2][k];
  }
  candidate(wall);
  ::Setup[SETUP_SMALL_OBSTACLE_PASS] = 0;
  EXPECT_EQ(find_free_direction(o, 1, -1), 5);
  EXPECT_EQ(free_cells(), 0);
  EXPECT_EQ(Object_Rayon[0], 200);   // the probe took the ship's radius
  // Far beyond the look-ahead (21 x 300 + 400 = 6700): nothing.
  Write_Position[wall][2] = 9000;
  f.Object_Plane_D = -9000 * 32;
  for (i32 k = 0; k < 4; ++k) wb_set_coord(wall, k, corner[k][0], corner[k][1], 9000);
  f.Box[2] = f.Box[5] = 9000;
  EXPECT_EQ(find_free_direction(o, 1, -1), 0);
  EXPECT_EQ(free_cells(), 49);
}

// ---- racers

class GroupSpeed : public Avoid {
 protected:
  void SetUp() override {
    Avoid::SetUp();
    First_System_Object = 2;
    Nof_Waypoint = 1;
    Waypoint[0] = {0, 0, 100000, 0, 0, 0, 0, 0};
    Object_Speed[o] = 400;
    Object_Desired_Speed[o] = 900;
    Object_Speed_Step[o][3] = 1000;
    Object_Distance[o] = 50000;
    Object_Acceleration_Limit[o] = 30;
    Mission_Minutes = 1;
    Mission_Seconds_Count = 0;
  }
  i32 racer(i32 z) {
    i32 r = ship(0, 0, z);
    Object_Current_Waypoint[r] = 0;
    return r;
  }
};

TEST_F(GroupSpeed, ThreeAheadHoldThePresentSpeedOneSufficesEarly) {
  racer(60000);
  racer(70000);
  regulate_group_speed(o);
  EXPECT_EQ(Object_Desired_Speed[o], 900);   // two ahead, not early
  Mission_Minutes = 0;
  Mission_Seconds_Count = 9;
  regulate_group_speed(o);
  EXPECT_EQ(Object_Desired_Speed[o], 400);
  Mission_Minutes = 1;
  Object_Desired_Speed[o] = 900;
  racer(80000);
  racer(-900000);   // behind: its waypoint is farther than o's
  regulate_group_speed(o);
  EXPECT_EQ(Object_Desired_Speed[o], 400);
  // At 250 or less it does not hold.
  Object_Speed[o] = 250;
  Object_Desired_Speed[o] = 900;
  regulate_group_speed(o);
  EXPECT_EQ(Object_Desired_Speed[o], 900);
}

TEST_F(GroupSpeed, CloseBehindItBrakesOrOvertakes) {
  Object_Distance[o] = 100000;
  i32 ahead = racer(500);   // within 3 radii
  Object_Max_Speed[o] = 1000;
  regulate_group_speed(o);
  EXPECT_EQ(Object_Desired_Speed[o], 870);
  Write_Position[ahead][2] = 1000;   // within 7 radii, far from the pole, faster
  Object_Max_Speed[ahead] = 800;
  regulate_group_speed(o);
  EXPECT_EQ(Object_Desired_Speed[o], 1000);
  Object_Desired_Speed[o] = 900;
  Object_Current_Waypoint[ahead] = MAX_WAYPOINTS + 3;   // a damaged waypoint is skipped
  regulate_group_speed(o);
  EXPECT_EQ(Object_Desired_Speed[o], 900);
}

}  // namespace
