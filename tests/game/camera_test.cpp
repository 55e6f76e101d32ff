/*
 * Tests make_a_copy, which places the camera for the view in Current_View from the player's
 * object, its target or the camera rings. Results come back in globals: View_Position and
 * View_Matrix are written on each placing, while the camera, ear, heading and eye values change
 * only when the argument is 1, for a frame to be drawn. The tests set object positions, matrices
 * and the view first, then call it and read those globals. As the state outlives a test, the
 * fixture saves and restores the screen and sound settings it changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/fixed.h"
#include "core/types.h"
#include "game/camera.h"
#include "game/gameloop.h"
#include "game/neighbours.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "motion_fixture.h"
#include "support/recorder.h"
#include "support/scratch_dir.h"
#include "world/neighbours.h"
#include "world/trees.h"
#include "support/log_file.h"

namespace {

using namespace motion_test;

// Reads the start values, so it has to come before a call of make_a_copy(1), which rewrites the
// ears. The rows are left, right and the single ear used for mono, which points backwards.
TEST(Camera, EarsStartAsTheIdentityCamerasEars) {
  const i32 expected[3][3] = {{-ONE, 0, 0}, {ONE, 0, 0}, {0, 0, -ONE}};
  for (int e = 0; e < 3; ++e)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Ear_Vector[e][k], expected[e][k]) << e << "," << k;
}

// M x v in floating point.
void turn(const i32 *m, const double *v, double *out) {
  // Dividing by ONE undoes the fixed-point scale of the matrix, so the result is in the units of
  // v.
  for (int r = 0; r < 3; r++) out[r] = (m[3 * r] * v[0] + m[3 * r + 1] * v[1] + m[3 * r + 2] * v[2]) / ONE;
}

class CameraPlacement : public MotionTest {
 protected:
  // Width 640, scale 320 and view distance 4 make the chase camera hang exactly two radii behind
  // its subject, which keeps the expected offsets easy to follow.
  void SetUp() override {
    MotionTest::SetUp();
    dir.enter("kvcam");
    saved_width_ = Graphic_Width;
    saved_scale_ = Projection_Scale;
    saved_channels_ = Sound_Channels;
    Graphic_Width = 640;
    Projection_Scale = 320;
    View_Distance = 4;
    Sound_Channels = 2;
    GamLogic = 0;
    Cockpit_Object = 0;
    Camera_Ring_Read = 0;
    ship = add_ship(1000, 2000, 3000);
    Player_Object = ship;
    Write_Rayon[ship] = 400;
  }
  void TearDown() override {
    Graphic_Width = saved_width_;
    Projection_Scale = saved_scale_;
    Sound_Channels = saved_channels_;
    dir.leave();
    MotionTest::TearDown();
  }
  // The chase offset of a subject of radius r, as the camera hangs it.
  void chase_offset(i32 r, double *v) {
    // For the ship's radius of 400 this gives 200 + 50 + 25 = 275 up and 4 x 320 x 400 / 640 = 800
    // back. The shifts drop fractions one by one, as integer code does, so they should not be
    // merged into one factor.
    v[0] = 0;
    v[1] = (r >> 1) + (r >> 3) + (r >> 4);
    v[2] = -(4.0 * 320 * r / 640);
  }
  ScratchDir dir;
  i32 ship = 0;
  i32 saved_width_ = 0, saved_scale_ = 0;
  u32 saved_channels_ = 0;
};

TEST_F(CameraPlacement, TheRearViewLooksExactlyBackwards) {
  build_rotation_matrix(Object_Steer_Matrix[ship], 500, 1000, 0);
  Current_View = 3;
  make_a_copy(0);
  i32 ahead[9];
  std::memcpy(ahead, View_Matrix, sizeof ahead);
  Current_View = 6;
  make_a_copy(0);
  // The world-to-view rows: right and forward reversed, up kept.
  for (i32 k = 0; k < 3; k++) {
    // Looking back is a half turn about the up axis: two rows change sign and the middle one
    // stays. The slack of 4096 covers fixed-point rounding and is tiny against ONE.
    EXPECT_NEAR(View_Matrix[k], -ahead[k], 4096) << k;
    EXPECT_NEAR(View_Matrix[3 + k], ahead[3 + k], 4096) << k;
    EXPECT_NEAR(View_Matrix[6 + k], -ahead[6 + k], 4096) << k;
  }
  for (i32 k = 0; k < 3; k++) EXPECT_EQ(View_Position[k], Object_Position[ship][k]);
}

TEST_F(CameraPlacement, TheChaseCameraHangsBehindAndAboveBySizeAndViewDistance) {
  Current_View = 7;
  // The two rings get different rotations on purpose: one turns the offset, the other becomes the
  // view matrix, and a mix-up would show.
  build_rotation_matrix(Camera_Matrix_Ring[0], 0, 4096, 0);
  build_rotation_matrix(Camera_Steer_Ring[0], 100, 200, 300);
  struct {
    // A radius below 100, even a negative one, counts as 100, so the camera does not end up inside
    // a tiny subject.
    i32 rayon, used;
  } cases[] = {{400, 400}, {50, 100}, {100, 100}, {-7, 100}};
  for (auto c : cases) {
    Write_Rayon[ship] = c.rayon;
    make_a_copy(0);
    double offset[3], turned[3];
    chase_offset(c.used, offset);
    turn(Camera_Matrix_Ring[0], offset, turned);
    for (i32 k = 0; k < 3; k++) EXPECT_NEAR(View_Position[k], Object_Position[ship][k] + turned[k], 2) << c.rayon;
    EXPECT_EQ(std::memcmp(View_Matrix, Camera_Steer_Ring[0], sizeof View_Matrix), 0);
  }
  // A huge subject far away: the offset saturates, nothing wraps.
  Write_Rayon[ship] = 2000000000;
  // 70 x 320 x 2000000000 / 640 is 70 thousand million, far past 32 bits, so the offset has to
  // stop at 0x7FFFFFFF.
  View_Distance = 70;
  for (i32 k = 0; k < 9; k++) Camera_Matrix_Ring[0][k] = Identity_Matrix[k];
  make_a_copy(0);
  EXPECT_EQ(View_Position[2], 3000 - 0x7FFFFFFF);
}

TEST_F(CameraPlacement, TheTargetViewHangsBehindTheTarget) {
  i32 target = add_ship(-50000, 700, 90000);
  Write_Rayon[target] = 800;
  Object_Target[ship] = target;
  // Slot 3 rather than 0, to show that the slot is taken from Camera_Ring_Read.
  build_rotation_matrix(Camera_Matrix_Ring[3], 0, 3000, 0);
  Camera_Ring_Read = 3;
  Current_View = 9;
  make_a_copy(1);
  double offset[3], turned[3];
  chase_offset(800, offset);
  turn(Camera_Matrix_Ring[3], offset, turned);
  for (i32 k = 0; k < 3; k++) EXPECT_NEAR(View_Position[k], Object_Position[target][k] + turned[k], 2);
  for (i32 r = 0; r < 3; r++)
    for (i32 c = 0; c < 3; c++) EXPECT_EQ(View_Matrix[3 * r + c], Camera_Matrix_Ring[3][3 * c + r]);
  EXPECT_EQ(Camera_X, View_Position[0]);
  EXPECT_EQ(Eye_Position[2], View_Position[2]);
  EXPECT_EQ(Current_View, 9);
}

TEST_F(CameraPlacement, TheTargetViewWithoutATargetGoesToTheCockpit) {
  Current_View = 9;
  Object_Target[ship] = 0;
  make_a_copy(0);
  EXPECT_EQ(Current_View, 3);
  // In an intro scene it stays.
  Current_View = 9;
  // With GamLogic at 7 the missing target must not switch the view, though nothing else has
  // changed.
  GamLogic = 7;
  make_a_copy(0);
  EXPECT_EQ(Current_View, 9);
  // A target number out of the table counts as none.
  GamLogic = 0;
  Current_View = 9;
  Object_Target[ship] = 123456;
  make_a_copy(0);
  EXPECT_EQ(Current_View, 3);
}

TEST_F(CameraPlacement, AViewOutOfRangeIsLoggedAndShownAsTheMap) {
  Scene_Camera_Position[0] = 11;
  Scene_Camera_Position[1] = 22;
  Scene_Camera_Position[2] = 33;
  // Values above, inside and below the range of numbers: 1 is refused too, so a test against the
  // highest view alone would not do.
  for (i32 bad : {13, 1, -4}) {
    Current_View = bad;
    make_a_copy(1);
    EXPECT_EQ(Current_View, 10) << bad;
    EXPECT_EQ(View_Position[0], 11);
    EXPECT_EQ(View_Position[2], 33);
  }
  EXPECT_NE(read_log_file().find("ERR:No view ??? in make_a_copy..."), std::string::npos);
  // The scene camera is global and would carry these values into later tests.
  Scene_Camera_Position[0] = Scene_Camera_Position[1] = Scene_Camera_Position[2] = 0;
}

TEST_F(CameraPlacement, PlacingWithoutDrawingKeepsTheDrawnFrame) {
  Current_View = 3;
  build_rotation_matrix(Object_Steer_Matrix[ship], 0, 4096, 0);
  // The drawn frame whose values are copied below; everything after it only places the camera.
  make_a_copy(1);
  i32 camera[9], inverse[9], heading[9], ears[3][3], eye[3];
  std::memcpy(camera, Camera_Matrix, sizeof camera);
  std::memcpy(inverse, Camera_Inverse_Matrix, sizeof inverse);
  std::memcpy(heading, Heading_Matrix, sizeof heading);
  std::memcpy(ears, Ear_Vector, sizeof ears);
  std::memcpy(eye, Eye_Position, sizeof eye);
  // Position, steering matrix and yaw all change, so each of the copied values would differ if the
  // second call wrote it.
  Write_Position[ship][0] = 77777;
  build_rotation_matrix(Object_Steer_Matrix[ship], 0, 1000, 0);
  Object_Yaw[ship] = 1000;
  make_a_copy(0);
  EXPECT_EQ(View_Position[0], 77777);
  EXPECT_EQ(std::memcmp(View_Matrix, Object_Steer_Matrix[ship], sizeof View_Matrix), 0);
  EXPECT_EQ(std::memcmp(camera, Camera_Matrix, sizeof camera), 0);
  EXPECT_EQ(std::memcmp(inverse, Camera_Inverse_Matrix, sizeof inverse), 0);
  EXPECT_EQ(std::memcmp(heading, Heading_Matrix, sizeof heading), 0);
  EXPECT_EQ(std::memcmp(ears, Ear_Vector, sizeof ears), 0);
  EXPECT_EQ(std::memcmp(eye, Eye_Position, sizeof eye), 0);
  EXPECT_EQ(Camera_X, 1000);
}

TEST_F(CameraPlacement, TheEarsOfAShipYawedAQuarterTurn) {
  Current_View = 3;
  // World to ship for a ship yawed a quarter turn.
  build_rotation_matrix(Object_Steer_Matrix[ship], 0, 4096, 0);
  // Swapping rows and columns inverts a rotation, so the ship now holds world to ship. The ears
  // are expected in world directions, hence the untransposed matrix in `drawn`.
  transpose_matrix(Object_Steer_Matrix[ship]);
  i32 drawn[9];
  build_rotation_matrix(drawn, 0, 4096, 0);   // ship to world
  double left[3] = {-1, 0, 0}, right[3] = {1, 0, 0}, back[3] = {0, 0, -1}, out[3];
  // A marker in the ear that stereo does not use; the mono half below does the same with a stereo
  // ear.
  Ear_Vector[2][0] = 5;
  make_a_copy(1);
  turn(drawn, left, out);
  for (i32 k = 0; k < 3; k++) EXPECT_NEAR(Ear_Vector[0][k], out[k] * ONE, 4096) << k;
  turn(drawn, right, out);
  for (i32 k = 0; k < 3; k++) EXPECT_NEAR(Ear_Vector[1][k], out[k] * ONE, 4096) << k;
  EXPECT_EQ(Ear_Vector[2][0], 5);   // stereo leaves the mono ear alone
  // Mono: only the facing ear, which points backwards.
  Sound_Channels = 1;
  Ear_Vector[0][0] = 9;
  make_a_copy(1);
  turn(drawn, back, out);
  for (i32 k = 0; k < 3; k++) EXPECT_NEAR(Ear_Vector[2][k], out[k] * ONE, 4096) << k;
  EXPECT_EQ(Ear_Vector[0][0], 9);
  // The left ear of a ship yawed toward -x (yaw 4096) lies along -z or +z:
  // never along x.
  EXPECT_LT(std::abs(Ear_Vector[1][0]), 4096);
}

TEST_F(CameraPlacement, TheCockpitSwaysByThreeQuartersOfTheTurnRates) {
  i32 cockpit = add_ship();
  Object_Active[cockpit] = 1;
  Cockpit_Object = cockpit;
  Current_View = 3;
  // Three quarters of these rates are 300 and -150, the angles expected in frame 0.
  Player_Yaw_Rate = 400;
  Player_Pitch_Rate = -200;
  build_rotation_matrix(Object_Matrix[cockpit], 0, 1234, 0);
  i32 old_drawn[9];
  std::memcpy(old_drawn, Object_Matrix[cockpit], sizeof old_drawn);
  // Frame 2: the steering matrix is the identity, the drawn one stays.
  Cockpit_Frame = 2;
  // Set beforehand so that the 0 below shows make_a_copy clearing it.
  Object_Transformed[cockpit] = 1;
  make_a_copy(1);
  EXPECT_EQ(std::memcmp(Object_Steer_Matrix[cockpit], Identity_Matrix, sizeof Identity_Matrix), 0);
  EXPECT_EQ(std::memcmp(Object_Matrix[cockpit], old_drawn, sizeof old_drawn), 0);
  EXPECT_EQ(Object_Transformed[cockpit], 0);
  // Frame 0: a yaw of 300 and a pitch of -150.
  Cockpit_Frame = 0;
  make_a_copy(1);
  i32 expected[9];
  std::memcpy(expected, Identity_Matrix, sizeof expected);
  // Yaw comes before pitch. Rotations do not commute and the comparison is exact to the bit, so
  // swapping the two lines would fail.
  rotate_matrix(expected, 0, 300, 0);
  rotate_matrix(expected, -150, 0, 0);
  EXPECT_EQ(std::memcmp(Object_Matrix[cockpit], expected, sizeof expected), 0);
  EXPECT_EQ(std::memcmp(Object_Steer_Matrix[cockpit], expected, sizeof expected), 0);
  Cockpit_Object = 0;
  // SetUp does not reset the turn rates, so they are cleared here for the tests that follow.
  Player_Yaw_Rate = Player_Pitch_Rate = 0;
}

TEST_F(CameraPlacement, TheHeadingMatrixAndTheRadarFollowTheShipsYaw) {
  Current_View = 4;
  // Only the yaw is set, not the steering matrix, so the heading must come from the angle. A
  // quarter turn is 4096, which makes 2000 about 44 degrees.
  Object_Yaw[ship] = 2000;
  make_a_copy(1);
  i32 expected[9];
  build_rotation_matrix(expected, 0, 2000, 0);
  for (i32 k = 0; k < 9; k++) EXPECT_NEAR(Heading_Matrix[k], expected[k], 2) << k;
  // The radar turns the opposite way: its matrix is the heading matrix transposed, which for a
  // rotation is the inverse.
  for (i32 r = 0; r < 3; r++)
    for (i32 c = 0; c < 3; c++) EXPECT_EQ(Radar_Matrix[3 * r + c], Heading_Matrix[3 * c + r]);
}

}  // namespace
