/*
 * Runs the steering functions on ships placed in the global object arrays and compares the angles
 * they produce with floating-point references. Input goes in through matrices, positions and
 * headings; results come back in globals such as Yaw_Offset, Point_Yaw and Lead_Yaw, so a test
 * must read or copy them before its next call overwrites them. A whole turn is 16384 units,
 * straight ahead along +z is 0, and yaw grows toward -x. The aiming tests build on the same
 * fixture and add a shooter and a target, with random draws scripted where the outcome depends on
 * them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/angles.h"
#include "core/fixed.h"
#include "game/gameloop.h"
#include "game/steering.h"
#include "motion_fixture.h"
#include "platform/video.h"
#include "world/neighbours.h"

namespace {

using namespace motion_test;

// Gives the tests an identity view matrix, so that a direction is not turned before a test turns
// it, and puts the stretch shift back afterwards because tests here set it to 2 or 8.
class Steering : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    saved_shift_ = Horizontal_Stretch_Shift;
    for (i32 k = 0; k < 9; k++) Binocular_Matrix[k] = Identity_Matrix[k];
  }
  void TearDown() override {
    Horizontal_Stretch_Shift = saved_shift_;
    MotionTest::TearDown();
  }
  i32 saved_shift_ = 0;
};

TEST_F(Steering, ForwardAnglesOfThePlayersShipFollowItsMatrix) {
  i32 ship = add_ship();
  Player_Object = ship;
  // 12000 lies just short of three quarters of a turn (12288), and a pitch of 15000 is 1384 short
  // of a whole turn, so the wrapped half of the range is covered as well as the small angles.
  struct {
    i32 pitch, yaw;
  } cases[] = {{0, 0}, {0, 4096}, {0, 1000}, {0, 12000}, {1000, 0}, {15000, 3000}};
  for (auto c : cases) {
    build_rotation_matrix(Object_Matrix[ship], c.pitch, c.yaw, 0);
    // A forward axis says nothing about roll, so the call has to leave this marker value alone.
    Object_Roll[ship] = 77;
    player_forward_angles();
    // The forward axis is the matrix's third column.
    const i32 *m = Object_Matrix[ship];
    double fx = m[2], fy = m[5], fz = m[8];
    EXPECT_TRUE(near_angle(Object_Yaw[ship], reference_yaw(fx, fy, fz), 2)) << c.pitch << " " << c.yaw;
    EXPECT_TRUE(near_angle(Object_Pitch[ship], reference_pitch(fx, fy, fz), 2)) << c.pitch << " " << c.yaw;
    EXPECT_EQ(Object_Roll[ship], 77);
  }
  // A yawed matrix without pitch gives back its yaw.
  build_rotation_matrix(Object_Matrix[ship], 0, 3000, 0);
  player_forward_angles();
  EXPECT_TRUE(near_angle(Object_Yaw[ship], 3000, 2));
  EXPECT_TRUE(near_angle(Object_Pitch[ship], 0, 1));
}

TEST_F(Steering, RelativeAnglesAsSeenFromThePlayersShip) {
  // A shift of 2 widens x by a quarter: -400 becomes -500. The shift rounds downward, so 10
  // becomes 12 but -10 becomes -13, and the reference below must round the same way.
  Horizontal_Stretch_Shift = 2;
  i32 ship = add_ship(1000, 2000, 3000);
  i32 target = add_ship();
  Player_Object = ship;
  struct {
    i32 dx, dy, dz;
  } cases[] = {{0, 0, 5000}, {-10, 0, 5000}, {10, 0, 5000}, {-400, 0, 1000}, {300, -700, 2000}, {0, 0, -5000}};
  for (auto c : cases) {
    Write_Position[target][0] = 1000 + c.dx;
    Write_Position[target][1] = 2000 + c.dy;
    Write_Position[target][2] = 3000 + c.dz;
    relative_angles_from_view(1, target);
    double x = c.dx + (c.dx >> 2);   // widened as the projection widens it
    EXPECT_TRUE(near_angle(Yaw_Offset, reference_yaw(x, c.dy, c.dz), 2)) << c.dx << " " << c.dz;
    EXPECT_TRUE(near_angle(Pitch_Offset, reference_pitch(x, c.dy, c.dz), 2)) << c.dx << " " << c.dz;
  }
  // Straight ahead is exactly 0; a little to the left a small positive
  // offset, a little to the right just below a whole turn.
  Write_Position[target][0] = 1000;
  Write_Position[target][1] = 2000;
  Write_Position[target][2] = 9000;
  relative_angles_from_view(1, target);
  EXPECT_EQ(Yaw_Offset, 0);
  EXPECT_EQ(Pitch_Offset, 0);
  // 100 to the left at a distance of 6000 is widened to 125, which is about 54 units of yaw. The
  // mirrored case further down therefore lands near 16330.
  Write_Position[target][0] = 900;
  relative_angles_from_view(1, target);
  EXPECT_GT(Yaw_Offset, 0);
  EXPECT_LT(Yaw_Offset, 100);
  Write_Position[target][0] = 1100;
  relative_angles_from_view(1, target);
  EXPECT_GT(Yaw_Offset, 16384 - 100);
  EXPECT_LT(Yaw_Offset, 16384);
}

TEST_F(Steering, TheShipsOrientationOrTheMapCameraTurnsTheDirection) {
  // Such a large shift adds at most about a 256th of x, so the widening cannot disturb the quarter
  // turn measured here.
  Horizontal_Stretch_Shift = 8;
  i32 ship = add_ship(5000, 0, 0);
  i32 target = add_ship(5000, 0, 1000);
  Player_Object = ship;
  // The ship is turned a quarter of yaw: its world-to-ship rotation.
  build_rotation_matrix(Object_Steer_Matrix[ship], 0, 4096, 0);
  relative_angles_from_view(1, target);
  // Either quarter is accepted, because the point is that the ship's matrix turns the direction,
  // not which way a positive yaw turns it.
  EXPECT_TRUE(near_angle(Yaw_Offset, 4096, 2) || near_angle(Yaw_Offset, 12288, 2)) << Yaw_Offset;
  // The map camera with the identity: measured from the ship's position,
  // turned by the camera alone.
  relative_angles_from_view(0, target);
  EXPECT_EQ(Yaw_Offset, 0);
  EXPECT_EQ(Pitch_Offset, 0);
}

TEST_F(Steering, AnglesToAPointAndTheirOffsetsAgainstTheHeading) {
  i32 ship = add_ship(100, 200, 300);
  Object_Yaw[ship] = 100;
  Object_Pitch[ship] = 16000;
  i32 ahead[3] = {100, 200, 10300};
  angles_to_point(ship, ahead, 0);
  EXPECT_EQ(Point_Yaw, 0);
  EXPECT_EQ(Point_Pitch, 0);
  // The offset is the point's angle less the heading, wrapped into one turn: 0 - 100 gives 16284,
  // and 0 - 16000 gives 384 for the pitch.
  EXPECT_EQ(Yaw_Offset, 16384 - 100);
  EXPECT_EQ(Pitch_Offset, 384);
  // A quarter turn: -x is yaw 4096, -y is pitch 4096.
  i32 left[3] = {-900, 200, 300}, below[3] = {100, -800, 300};
  angles_to_point(ship, left, 1);
  EXPECT_EQ(Point_Yaw, 4096);
  angles_to_point(ship, below, 1);
  EXPECT_EQ(Point_Pitch, 4096);
  // With angles_only the offsets are left alone.
  Yaw_Offset = Pitch_Offset = 5;
  angles_to_point(ship, ahead, 1);
  EXPECT_EQ(Yaw_Offset, 5);
  EXPECT_EQ(Pitch_Offset, 5);
}

TEST_F(Steering, DirectionsBeyondThirtyTwoBitsKeepTheirAngle) {
  // Both differences are 4000000000, more than a signed 32-bit value holds. Wrapped they would be
  // -294967296 on both axes, and the yaw would come out half a turn wrong, near 6144 instead of
  // 14336.
  i32 ship = add_ship(-2000000000, 0, -2000000000);
  i32 far[3] = {2000000000, 0, 2000000000};
  angles_to_point(ship, far, 1);
  EXPECT_TRUE(near_angle(Point_Yaw, reference_yaw(4e9, 0, 4e9), 2)) << Point_Yaw;
  EXPECT_EQ(Point_Pitch, 0);
}

// The target stands 10000 ahead, beyond the shooter's range of 5000, and is still aimed at. For
// these tests the range matters by being non-zero, which makes the shooter count as armed.
class Aim : public Steering {
 protected:
  void SetUp() override {
    Steering::SetUp();
    shooter = add_ship(0, 0, 0);
    target = add_ship(0, 0, 10000);
    Object_Range[shooter] = 5000;
  }
  i32 shooter = 0, target = 0;
};

TEST_F(Aim, WithoutErrorTheLeadPointIsEightStepsAhead) {
  Object_Previous_Position[target][0] = -100;   // moved +100 in x last step
  Object_Aim_Offset[shooter][0] = 333;
  Object_Aim_Error[shooter][1] = 9;
  Object_Yaw[target] = 8192;   // flying toward the shooter
  // With an error of 0 the stored offset is cleared rather than added to the lead point, while the
  // stored drift is left as it was.
  aim_with_lead(shooter, target, 0);
  for (i32 k = 0; k < 3; k++) EXPECT_EQ(Object_Aim_Offset[shooter][k], 0);
  EXPECT_EQ(Object_Aim_Error[shooter][1], 9);
  // Lead point (800, 0, 10000).
  EXPECT_TRUE(near_angle(Point_Yaw, reference_yaw(800, 0, 10000), 2));
  EXPECT_EQ(Point_Pitch, 0);
  EXPECT_EQ(Yaw_Offset, Point_Yaw);
  // The lead angles look back from the lead point to the shooter. Here Lead_Yaw is about 7984,
  // which is 208 short of the half turn the target is heading.
  EXPECT_TRUE(near_angle(Lead_Yaw, reference_yaw(-800, 0, -10000), 2));
  // As seen along the target's heading the shooter is nearly dead ahead.
  EXPECT_TRUE(near_angle(Lead_Yaw_Error, Lead_Yaw - 8192, 0));
  // Adding half a turn, taking the remainder and subtracting it again folds the error into a
  // signed value: 16176 becomes 7984 and then -208, whose size is below 250.
  EXPECT_LT(std::abs(((Lead_Yaw_Error + 8192) % 16384) - 8192), 250);
  EXPECT_EQ(Lead_Pitch_Error, 0);
}

TEST_F(Aim, AStillTargetIsAimedAtDirectly) {
  Write_Position[target][0] = Object_Previous_Position[target][0] = 3000;
  Write_Position[target][1] = Object_Previous_Position[target][1] = -2000;
  aim_with_lead(shooter, target, 0);
  // The results are copied first because the direct call writes the same two globals.
  i32 yaw = Point_Yaw, pitch = Point_Pitch;
  angles_to_point(shooter, Object_Position[target], 1);
  EXPECT_EQ(yaw, Point_Yaw);
  EXPECT_EQ(pitch, Point_Pitch);
}

TEST_F(Aim, AnUnarmedShooterLeavesEveryResultAsItWas) {
  // A range of 0 ends the call before anything is written, even though the error of 500 would
  // otherwise move the aim offset.
  Object_Range[shooter] = 0;
  Point_Yaw = Point_Pitch = Yaw_Offset = Pitch_Offset = 11;
  Lead_Yaw = Lead_Pitch = Lead_Yaw_Error = Lead_Pitch_Error = 11;
  Object_Aim_Offset[shooter][0] = 55;
  aim_with_lead(shooter, target, 500);
  for (i32 v : {Point_Yaw, Point_Pitch, Yaw_Offset, Pitch_Offset, Lead_Yaw, Lead_Pitch, Lead_Yaw_Error, Lead_Pitch_Error})
    EXPECT_EQ(v, 11);
  EXPECT_EQ(Object_Aim_Offset[shooter][0], 55);
}

TEST_F(Aim, TheDriftTurnsBackAtTheEdgeAndOtherwiseOneTimeInEight) {
  // error 800: edge 800, drift at most max(800 >> 3, 100) = 100.
  Object_Aim_Offset[shooter][0] = 790;
  Object_Aim_Error[shooter][0] = 20;   // 810: past the edge, no chance drawn
  Object_Aim_Offset[shooter][1] = -30;
  Object_Aim_Offset[shooter][2] = 0;
  // Axis 0 is already turning, so it draws just its new drift of 40. Axis 1 draws 3, which is not
  // 0, and keeps its course. Axis 2 draws the 0 that turns it and then a drift of 60. The new
  // drift points against the sign of the offset.
  script_random_values({40, /* axis 1 */ 3, /* axis 2 */ 0, 60});
  aim_with_lead(shooter, target, 800);
  EXPECT_EQ(random_script_left(), 0);
  EXPECT_EQ(Object_Aim_Offset[shooter][0], 810);
  EXPECT_EQ(Object_Aim_Error[shooter][0], -40);
  EXPECT_EQ(Object_Aim_Offset[shooter][1], -30);
  EXPECT_EQ(Object_Aim_Error[shooter][1], 0);
  EXPECT_EQ(Object_Aim_Error[shooter][2], -60);   // a zero offset counts as positive
}

TEST_F(Aim, ALargeErrorWandersWithinAboutTwoThousand) {
  i32 widest[3] = {0, 0, 0};
  for (i32 call = 0; call < 1000; call++) {
    aim_with_lead(shooter, target, 50000);
    for (i32 k = 0; k < 3; k++) {
      i32 a = std::abs(Object_Aim_Offset[shooter][k]);
      // An offset can pass the edge by one step before it turns back, hence 2000 plus its eighth,
      // 250. An error of 50000 used as it is would allow far more.
      EXPECT_LE(a, 2000 + 250) << call;
      widest[k] = std::max(widest[k], a);
    }
  }
  // The lower bound catches an aim that stays near the centre and would pass the limit above
  // without wandering.
  for (i32 k = 0; k < 3; k++) EXPECT_GT(widest[k], 500) << k;
}

}  // namespace
