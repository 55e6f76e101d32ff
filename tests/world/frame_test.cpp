// One frame through the whole software pipeline: collection, projection,
// the draw list, clipping and the fill, compared in 16-bit pixels.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/raster.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/video.h"
#include "support/guarded_output.h"
#include "support/world_builder.h"
#include "world/frame.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/sort.h"
#include "world/trees.h"

namespace {

constexpr i32 W = 64, H = 48, GUARD = 2048;
constexpr u16 SENTINEL = 0xBEEF, RED = 31 << 10;

struct Frame : ::testing::Test, GuardedOutput {
  Frame() : GuardedOutput(W, H, GUARD, SENTINEL) {}
  Selected_Window_Record saved_window;
  Graphic_Function_Table saved_slots;
  i32 saved_scale = 0, saved_scale9 = 0, saved_shift = 0, saved_min = 0, saved_lighting = 0;
  i32 object = 0;
  void SetUp() override {
    saved_window = Selected_Window;
    saved_slots = Graphic_Function;
    saved_scale = Projection_Scale;
    saved_scale9 = Projection_Scale_9;
    saved_shift = Horizontal_Stretch_Shift;
    saved_min = Min_Object_Screen_Size;
    saved_lighting = Lighting_Mode;
    use_as_output();
    Graphic_Function.Polygon = draw_polygon;
    Selected_Window.Center_X_9 = (W / 2) << 9;
    Selected_Window.Center_Y_9 = (H / 2) << 9;
    Selected_Window.Face_Clip_Rect = {0, (W - 1) << 9, 0, (H - 1) << 9};
    Projection_Scale = 32;
    Projection_Scale_9 = 32 << 9;
    Horizontal_Stretch_Shift = 30;  // no widening for these small values
    Min_Object_Screen_Size = 2;
    Lighting_Mode = 2;
    wb_reset_world();
    Camera_X = Camera_Y = Camera_Z = 0;
    // a square of 20 units, two-sided, 100 units in front of the camera
    object = wb_add_object(4, 1);
    const i32 corner[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    for (i32 k = 0; k < 4; ++k) wb_set_coord(object, k, corner[k][0], corner[k][1], 0);
    Face &f = Universe_Face[Object_First_Face[object]];
    f.Nof_Sides = 4;
    for (i32 k = 0; k < 4; ++k) f.Coord[k] = (u32)(Object_First_Coord[object] + k);
    f.Visible_Sides = 1;
    f.Color = RED;
    Write_Position[object][2] = 100;
    Write_Rayon[object] = 15;
    Object_Point_Size[object] = 0;
    Object_Shading[object] = 1;
    Object_Active[object] = 1;
    for (i32 k = 0; k < 9; ++k) Object_Matrix[object][k] = k % 4 == 0 ? 0x40000000 : 0;
  }
  void TearDown() override {
    Selected_Window = saved_window;
    Graphic_Function = saved_slots;
    Projection_Scale = saved_scale;
    Projection_Scale_9 = saved_scale9;
    Horizontal_Stretch_Shift = saved_shift;
    Min_Object_Screen_Size = saved_min;
    Lighting_Mode = saved_lighting;
    Nof_Face_Draw = 0;
    Nof_Visible_Object = 0;
    wb_reset_world();
  }
  void draw() {
    collect_scene_objects(2, (i32)Nof_Universe_Object - 1);
    sort_visible_objects();
    build_face_draw_list();
    sort_object_faces();
    draw_sorted_faces();
  }
};

// Red at brightness 256: (248 + 256 - 256) x 31 / 256 = 30.
constexpr u16 LIT_RED = 30 << 10;

TEST_F(Frame, SquareInFrontOfTheCameraCoversItsProjectedRectangle) {
  draw();
  ASSERT_EQ(Nof_Face_Draw, 1);
  // corners at 32 +- 10 x 32 / 100 = 32 +- 3.2 pixels, 24 +- 3.2
  for (i32 y = 0; y < H; ++y)
    for (i32 x = 0; x < W; ++x) {
      bool inside = x >= 29 && x <= 35 && y >= 22 && y <= 27;
      bool outside = x < 28 || x > 36 || y < 20 || y > 28;
      if (inside) {
        EXPECT_EQ(at(x, y), LIT_RED) << x << "," << y;
      } else if (outside) {
        EXPECT_EQ(at(x, y), 0) << x << "," << y;
      }
    }
}

TEST_F(Frame, FacePartlyOffTheScreenIsCutAtItsEdge) {
  Write_Position[object][0] = 90;  // x from 80 to 100: 57.6 .. 64 pixels
  draw();
  EXPECT_EQ(at(W - 1, 24), LIT_RED);
  EXPECT_EQ(at(60, 24), LIT_RED);
  EXPECT_EQ(at(50, 24), 0);
  EXPECT_TRUE(guards_intact());
}

TEST_F(Frame, FaceCrossingTheNearPlaneIsCutThere) {
  // turned to lie along the view axis: z from 90 to 110 at its sides, and
  // moved so that its near side is 5 units from the camera
  for (i32 k = 0; k < 9; ++k) Object_Matrix[object][k] = 0;
  Object_Matrix[object][1] = 0x40000000;  // x' = y
  Object_Matrix[object][5] = 0x40000000;  // y' = z
  Object_Matrix[object][6] = 0x40000000;  // z' = x
  Write_Position[object][1] = -5;       // below the eye
  Write_Position[object][2] = 15;       // depth 5 .. 25
  draw();
  ASSERT_EQ(Nof_Face_Draw, 1);
  EXPECT_TRUE(guards_intact());
  // the floor 5 below the eye: its far side at depth 25 on row 24 + 5 x
  // 32 / 25 = 30.4, its cut side at depth 10 on row 24 + 5 x 32 / 10 = 40;
  // uncut, the side at depth 5 would reach past the bottom (row 56)
  EXPECT_EQ(at(32, 32), LIT_RED);
  EXPECT_EQ(at(32, 39), LIT_RED);
  EXPECT_EQ(at(32, 29), 0);
  for (i32 y = 41; y < H; ++y) EXPECT_EQ(at(32, y), 0) << y;
}

TEST_F(Frame, ObjectBehindTheCameraIsNotListed) {
  Write_Position[object][2] = -100;
  draw();
  EXPECT_EQ(Nof_Visible_Object, 0);
  EXPECT_EQ(Nof_Face_Draw, 0);
}

}  // namespace
