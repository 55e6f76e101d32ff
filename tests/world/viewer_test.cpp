// Object viewers: one object before a fixed eye, at its own scale, drawn
// into the selected window.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "menu3d_fixture.h"
#include "support/world_builder.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/sort.h"
#include "world/trees.h"
#include "world/viewer.h"

namespace {

using menu3d_test::MenuSceneTest;

// Every viewer array, to see that a refused call changed none.
std::vector<i32> viewer_arrays() {
  std::vector<i32> v;
  for (const i32 *a : {Viewer_Object, Viewer_Pitch, Viewer_Yaw, Viewer_Roll, Viewer_Pitch_Speed, Viewer_Yaw_Speed,
                       Viewer_Roll_Speed, Viewer_Offset_X, Viewer_Offset_Y, Viewer_Offset_Z})
    v.insert(v.end(), a, a + NOF_VIEWERS);
  // The current object is part of the snapshot too, so a refused call that still switched the
  // viewed object would show.
  v.push_back(Current_Viewer_Object);
  return v;
}

// Sets up one object in front of the viewers and follows it from the viewer settings to projected
// coordinates and pixels. set_viewer and set_viewer_on_object choose an object and a size,
// activate_viewer works out the eye distance again for a new size, spin_viewer turns the object
// and draw_viewer projects and draws it. The viewer arrays are global, so SetUp clears them after
// the base has prepared the scene and before the object is added. The object's radius of 100
// underlies the distances expected in the tests.
class Viewer : public MenuSceneTest {
 protected:
  i32 object = 0;
  void SetUp() override {
    MenuSceneTest::SetUp();
    for (i32 v = 0; v < NOF_VIEWERS; ++v) {
      Viewer_Object[v] = Viewer_Pitch[v] = Viewer_Yaw[v] = Viewer_Roll[v] = 0;
      Viewer_Pitch_Speed[v] = Viewer_Yaw_Speed[v] = Viewer_Roll_Speed[v] = 0;
      Viewer_Offset_X[v] = Viewer_Offset_Y[v] = Viewer_Offset_Z[v] = 0;
    }
    Current_Viewer_Object = 0;
    // A two-sided square of 100 units facing the eye, radius 100, and
    // three more points to project.
    object = wb_add_object(7, 1);
    const i32 at[7][3] = {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0},
                          {100, 0, 0},   {0, 50, 0},   {10, 0, -2495}};
    for (i32 k = 0; k < 7; ++k) wb_set_coord(object, k, at[k][0], at[k][1], at[k][2]);
    Face &f = Universe_Face[Object_First_Face[object]];
    f.Nof_Sides = 4;
    for (i32 k = 0; k < 4; ++k) f.Coord[k] = (u32)(Object_First_Coord[object] + k);
    f.Visible_Sides = 1;
    f.Color = f.Base_Color = 31 << 10;
    Write_Rayon[object] = 100;
    Object_Shading[object] = 4;
    Lighting_Mode = 4;
    for (i32 k = 0; k < 7; ++k)
      for (i32 a = 0; a < 3; ++a) Coordinate_Lit_Color[Object_First_Coord[object] + k][a] = 256;
  }
  // Turns a point number of the object into its number in the coordinate pool.
  i32 coord(i32 k) const { return Object_First_Coord[object] + k; }
};

TEST_F(Viewer, NumbersOutsideTheTenViewersAreRefused) {
  for (i32 v : {10, -1}) {
    // Taken afresh in each round, so any change is pinned on that viewer number alone.
    const std::vector<i32> before = viewer_arrays();
    set_viewer(v, object, 100);
    set_viewer_on_object(v, object, 100);
    activate_viewer(v, 100);
    char text[64];
    snprintf(text, sizeof text, "%d ? max viewer = 9 ", v);
    EXPECT_TRUE(logged(text)) << text;
    EXPECT_EQ(viewer_arrays(), before) << v;
  }
}

TEST_F(Viewer, SizesBelowThreeAreRefusedNeverDividedBy) {
  // Viewer 4 gets a valid object and size first, so that the refused activations below have
  // settings they could spoil.
  set_viewer(4, object, 100);
  ASSERT_EQ(Viewer_Offset_Z[4], -2500);
  // For size 2, trunc(0.4 * 2) is 0 and would be the divisor. Size 3 gives 1 and is the smallest
  // that works.
  for (i32 size : {2, 1, 0, -7, INT_MIN}) {
    const std::vector<i32> before = viewer_arrays();
    activate_viewer(4, size);
    set_viewer(5, object, size);
    set_viewer_on_object(6, object, size);
    EXPECT_EQ(viewer_arrays(), before) << size;
  }
  EXPECT_TRUE(logged("2 ? min viewer size = 3 "));
  // The eye stands 2 * 500 * radius / trunc(0.4 * size) away.
  const struct { i32 size, offset; } cases[] = {{3, -100000}, {100, -2500}, {183, -(100000 / 73)}, {88, -(100000 / 35)}};
  for (const auto &c : cases) {
    activate_viewer(4, c.size);
    // Size 183 gives trunc(73.2) = 73, so the eye is 100000 / 73 = 1369 away; size 88 gives 35 and
    // 2857.
    EXPECT_EQ(Viewer_Offset_Z[4], c.offset) << c.size;
    EXPECT_EQ(Viewer_Offset_X[4], 0);
    EXPECT_EQ(Viewer_Offset_Y[4], 0);
  }
}

TEST_F(Viewer, ObjectsOutsideTheUniverseAreRefused) {
  // Valid object numbers run from 2 to Nof_Universe_Object - 1. The list takes both sides of that
  // range and values outside the tables.
  for (i32 o : {0, 1, (i32)Nof_Universe_Object, MAX_OBJECTS, -3}) {
    const std::vector<i32> before = viewer_arrays();
    set_viewer(2, o, 100);
    set_viewer_on_object(2, o, 100);
    EXPECT_EQ(viewer_arrays(), before) << o;
  }
}

TEST_F(Viewer, ActivationMakesTheViewerCurrentAndForgetsOldPlanes) {
  Universe_Face[Object_First_Face[object]].Plane_Stamp = 77;
  Frame_No = 0;
  set_viewer(3, object, 100);
  EXPECT_EQ(Current_Viewer_Object, object);
  EXPECT_EQ(Universe_Face[Object_First_Face[object]].Plane_Stamp, 0u);
  // With the stamp at 0 and the frame number at 1, the two cannot match, so the old plane does not
  // pass for one of this frame.
  EXPECT_EQ(Frame_No, 1u);
}

TEST_F(Viewer, SpinningTurnsOnlyTheYawAndWraps) {
  set_viewer(1, object, 100);
  // A turn is 16384 units. Step 24 reaches 16240 and step 25 wraps to 106, so 65 steps cross the
  // end once and finish at 10106.
  for (i32 k = 1; k <= 65; ++k) {
    spin_viewer(1);
    ASSERT_EQ(Viewer_Yaw[1], (10240 + k * 250) % 16384) << k;
  }
  EXPECT_EQ(Viewer_Yaw[1], 10240 + 65 * 250 - 16384);
  EXPECT_EQ(Viewer_Pitch[1], 1365);
  EXPECT_EQ(Viewer_Roll[1], 910);
  // On the object's own orientation nothing turns.
  Object_Pitch[object] = 100;
  Object_Yaw[object] = 200;
  Object_Roll[object] = 300;
  set_viewer_on_object(2, object, 100);
  for (i32 k = 0; k < 5; ++k) spin_viewer(2);
  EXPECT_EQ(Viewer_Pitch[2], 100);
  EXPECT_EQ(Viewer_Yaw[2], 200);
  EXPECT_EQ(Viewer_Roll[2], 300);
}

TEST_F(Viewer, ProjectsAtTheFocalLengthWhateverThePositionAndCamera) {
  // Unturned, radius 100 at size 100: the centre 2500 in front of the eye.
  Write_Position[object][0] = 7000;
  Write_Position[object][2] = -9000;
  Camera_X = 1234;
  Camera_Z = 5678;
  set_viewer_on_object(0, object, 100);
  // Screen coordinates carry 9 fraction bits, so pixel positions are shifted by 9 before they are
  // compared.
  const i32 cx = 320 << 9, cy = 240 << 9;
  const struct { i32 shift, right_of_centre; } cases[] = {
      {30, 100 * 500 / 2500},                // 20 pixels
      {2, (100 + (100 >> 2)) * 500 / 2500},  // widened to 125: 25 pixels
  };
  for (const auto &c : cases) {
    // A shift of 30 makes the added part of x zero, so nothing is widened. A shift of 2 adds a
    // quarter: 100 becomes 125.
    Horizontal_Stretch_Shift = c.shift;
    draw_viewer(0);
    EXPECT_EQ(Coordinate_View_Z[coord(4)], 2500);
    EXPECT_EQ(Coordinate_Screen_X[coord(4)], cx + (c.right_of_centre << 9)) << c.shift;
    EXPECT_EQ(Coordinate_Screen_Y[coord(4)], cy);
    // Up in object space is up on the screen: 50 * 500 / 2500 = 10 pixels.
    EXPECT_EQ(Coordinate_Screen_Y[coord(5)], cy - (10 << 9));
    // Nearer than 10 to the eye: projected as if at 10.
    EXPECT_EQ(Coordinate_View_Z[coord(6)], 5);
    // 256000 is the focal length 500 in 9-bit fixed point. Unwidened, x = 10 at the clamped depth
    // 10 lands 500 pixels from the centre.
    EXPECT_EQ(Coordinate_Screen_X[coord(6)], cx + mul_div(Coordinate_View_X[coord(6)], 256000, 10));
  }
}

TEST_F(Viewer, DrawsTheModelIntoTheWindowWithShadesKeptInRange) {
  Horizontal_Stretch_Shift = 30;
  // One value lies below the range, one above and one inside. The shades come out as 225, 400 and
  // 300, so they are held to 225..400.
  const u16 lit[3] = {150, 600, 300};
  for (i32 k = 0; k < 4; ++k)
    for (i32 a = 0; a < 3; ++a) Coordinate_Lit_Color[coord(k)][a] = lit[a];
  set_viewer_on_object(0, object, 100);
  draw_viewer(0);
  EXPECT_EQ(Nof_Face_Draw, 1);
  EXPECT_EQ(Nof_Visible_Object, 1);
  EXPECT_EQ(Visible_Object_List[0], object);
  const u16 expect[3] = {225, 400, 300};
  for (i32 k = 0; k < 4; ++k)
    for (i32 a = 0; a < 3; ++a) EXPECT_EQ(Coordinate_Shade[coord(k)][a], expect[a]) << k << " " << a;
  // The square is 100 * 500 / 2500 = 20 pixels across about the centre.
  EXPECT_NE(screen[240 * 640 + 320], 0);
  // The square reaches 10 pixels from the centre each way, so 8 pixels out is still painted and 12
  // pixels out is background.
  EXPECT_NE(screen[(240 - 8) * 640 + 320 - 8], 0);
  EXPECT_EQ(screen[(240 - 12) * 640 + 320], 0);
  EXPECT_EQ(screen[240 * 640 + 320 + 12], 0);
}

TEST_F(Viewer, AnObjectDroppedFromTheUniverseIsNotDrawn) {
  set_viewer(0, object, 100);
  // The universe now ends just before this object, while the viewer still holds its number.
  // Drawing has to check the number again.
  Nof_Universe_Object = (u32)object;
  // The 5 stands for faces left from an earlier draw. It must drop to 0 even though nothing is
  // drawn.
  Nof_Face_Draw = 5;
  draw_viewer(0);
  EXPECT_EQ(Nof_Face_Draw, 0);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), (long)screen.size());
}

}  // namespace
