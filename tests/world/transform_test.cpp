// Object transform and projection: the chain of a child object, the
// projection variants, the near-plane clamp and the visible-list removal.
#include <gtest/gtest.h>

#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "platform/neighbours.h"
#include "platform/video.h"
#include "support/world_builder.h"
#include "world/frame.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/transform.h"
#include "world/trees.h"

namespace {

// Gives each test a known view and puts the changed window, projection and program settings back
// afterwards. The world is reset both before and after, so objects do not carry over between
// tests.
struct Transform : ::testing::Test {
  Selected_Window_Record saved_window;
  i32 saved_scale9 = 0, saved_shift = 0, saved_min = 0;
  u32 saved_game = 0;
  void SetUp() override {
    saved_window = Selected_Window;
    saved_scale9 = Projection_Scale_9;
    saved_shift = Horizontal_Stretch_Shift;
    saved_min = Min_Object_Screen_Size;
    saved_game = Program_Is_Game;
    wb_reset_world();
    // The scale and the window centre carry nine fraction bits, hence the shifts. The stretch
    // shift of 3 widens x by an eighth.
    Projection_Scale_9 = 320 << 9;
    Horizontal_Stretch_Shift = 3;
    Min_Object_Screen_Size = 2;
    Program_Is_Game = 1;
    Selected_Window.Center_X_9 = 320 << 9;
    Selected_Window.Center_Y_9 = 240 << 9;
    Camera_X = Camera_Y = Camera_Z = 0;
  }
  void TearDown() override {
    Selected_Window = saved_window;
    Projection_Scale_9 = saved_scale9;
    Horizontal_Stretch_Shift = saved_shift;
    Min_Object_Screen_Size = saved_min;
    Program_Is_Game = saved_game;
    wb_reset_world();
  }
  static void identity(i32 *m) {
    // Entries 0, 4 and 8 are the diagonal of the 3 x 3 matrix, and FIXED_ONE_2_30 stands for 1.
    for (i32 k = 0; k < 9; ++k) m[k] = k % 4 == 0 ? FIXED_ONE_2_30 : 0;
  }
  // Makes an unturned object whose coordinate 0 sits at its own origin. Tests overwrite the matrix
  // or the coordinate afterwards as they need.
  i32 object_at(i32 x, i32 y, i32 z) {
    i32 o = wb_add_object(1, 1);
    identity(Object_Matrix[o]);
    Write_Position[o][0] = x;
    Write_Position[o][1] = y;
    Write_Position[o][2] = z;
    wb_set_coord(o, 0, 0, 0, 0);
    return o;
  }
};

TEST_F(Transform, ChildVerticesGoThroughEveryAncestorNearestFirst) {
  i32 root = object_at(1000, 0, 0);
  // the root turned a quarter about y: x -> -z, z -> x
  i32 *m = Object_Matrix[root];
  for (i32 k = 0; k < 9; ++k) m[k] = 0;
  m[2] = FIXED_ONE_2_30;   // x' = z
  m[4] = FIXED_ONE_2_30;   // y' = y
  m[6] = -FIXED_ONE_2_30;  // z' = -x
  i32 child = object_at(0, 0, 0);
  wb_link(root, child);
  // This value marks an object without a parent, so the chain ends at the root.
  Object_Parent[root] = -32768;
  Object_Translate[child][0] = 10;
  wb_set_coord(child, 0, 1, 2, 3);
  Object_Screen_Size[child] = 100;
  // Only the child is listed as visible, yet the root's turn and position must still reach its
  // vertices.
  Visible_Object_List[0] = child;
  Nof_Visible_Object = 1;
  Object_Transformed[child] = 0;
  Object_Child_Transformed[child] = 0;
  transform_visible_children();
  transform_children_of_parents();
  i64 c = Object_First_Coord[child];
  // in the parent's space (11, 2, 3); turned by the root (3, 2, -11); moved
  EXPECT_EQ(Universe_Coordinate[c][0], 1003);
  // The order of the steps shows in the numbers: adding the root's 1000 before the turn would give
  // (1011, 2, 3) and then (3, 2, -1011).
  EXPECT_EQ(Universe_Coordinate[c][1], 2);
  EXPECT_EQ(Universe_Coordinate[c][2], -11);
  EXPECT_EQ(Object_Transformed[child], 1);
}

TEST_F(Transform, ProjectionWidensXAndClampsDepthAtTheNearPlane) {
  i32 o = object_at(0, 0, 0);
  struct Case {
    i32 x, y, z;
  } cases[] = {{0, 0, 100}, {80, 40, 100}, {-80, -40, 320}, {16, 8, 5}};
  for (const Case &k : cases) {
    wb_set_coord(o, 0, k.x, k.y, k.z);
    // The coordinate has just changed, so the flag from the previous case must not let the old
    // result stand.
    Object_Transformed[o] = 0;
    transform_object(o);
    project_object(o);
    i64 c = Object_First_Coord[o];
    // The expected values are worked out here independently: 80 becomes 90, -80 becomes -90 and 16
    // becomes 18, while a depth of 5 is raised to 10.
    i32 wide = k.x + (k.x >> 3), zc = k.z < 10 ? 10 : k.z;
    EXPECT_EQ(Coordinate_View_X[c], wide);
    EXPECT_EQ(Coordinate_View_Z[c], k.z) << "the view depth keeps the unclamped value";
    EXPECT_EQ(Coordinate_Screen_X[c], (320 << 9) + project_coordinate_9(wide, zc)) << k.x;
    // The y term is subtracted because view y grows upwards and screen y downwards.
    EXPECT_EQ(Coordinate_Screen_Y[c], (240 << 9) - project_coordinate_9(k.y, zc)) << k.y;
    // One vertex sets both limits, and they too keep the unclamped depth, 5 in the last case.
    EXPECT_EQ(Object_Min_View_Z[o], k.z);
    EXPECT_EQ(Object_Max_View_Z[o], k.z);
    EXPECT_EQ(Object_Projected[o], 1);
  }
}

TEST_F(Transform, VariantsDropTheCameraTranslationOrTheTurn) {
  i32 o = object_at(0, 0, 0);
  wb_set_coord(o, 0, 0, 0, 200);
  transform_object(o);
  // The camera moves only after the transform, so the world coordinate stays at z = 200 and the
  // differences below come from the projection alone.
  Camera_Z = 150;
  // the camera turned half round about y: view x = -x, z = -z
  for (i32 k = 0; k < 9; ++k) Camera_Matrix[k] = 0;
  Camera_Matrix[0] = -FIXED_ONE_2_30;
  Camera_Matrix[4] = FIXED_ONE_2_30;
  Camera_Matrix[8] = -FIXED_ONE_2_30;
  i64 c = Object_First_Coord[o];
  project_object(o);
  // Full projection moves and then turns: 200 - 150 = 50, turned to -50.
  EXPECT_EQ(Coordinate_View_Z[c], -50);
  project_fake_background_object(o);
  // The background variant drops the translation but keeps the turn, giving -200.
  EXPECT_EQ(Coordinate_View_Z[c], -200);
  project_fake_foreground_object(o);
  // The foreground variant drops both, so the depth stays 200.
  EXPECT_EQ(Coordinate_View_Z[c], 200);
  // a billboard's corners keep their local x and y at its centre's depth
  wb_set_coord(o, 0, 30, 20, 999);
  Write_Position[o][2] = 100;
  project_billboard_object(o);
  // The centre gives -(100 - 150) = 50 for the whole billboard; the corner's own 999 must not
  // count. Its x stays positive, 30 + 3 = 33, although the camera's turn would negate it.
  EXPECT_EQ(Coordinate_View_Z[c], 50);
  EXPECT_EQ(Coordinate_View_X[c], 30 + (30 >> 3));
  EXPECT_EQ(Coordinate_View_Y[c], 20);
}

TEST_F(Transform, RemovingAVisibleEntryClosesTheGap) {
  i32 a = object_at(0, 0, 0), b = object_at(0, 0, 0), c = object_at(0, 0, 0);
  Visible_Object_List[0] = a;
  Visible_Object_List[1] = b;
  Visible_Object_List[2] = c;
  Nof_Visible_Object = 3;
  // Given a size other than 0, so that the clearing can be seen.
  Object_Screen_Size[b] = 50;
  // The argument is a place in the visible list, not an object number: place 1 holds b, and c
  // moves down into it.
  remove_visible_object(1);
  EXPECT_EQ(Nof_Visible_Object, 2);
  EXPECT_EQ(Visible_Object_List[1], c);
  EXPECT_EQ(Object_Screen_Size[b], 0);
  // Only two entries are left, so place 5 is out of range and the call must change nothing.
  remove_visible_object(5);
  EXPECT_EQ(Nof_Visible_Object, 2);
}

}  // namespace
