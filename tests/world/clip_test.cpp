// Polygon clipping: the near plane and the window rectangle, with the
// corners' attributes carried along and every pass kept within the frame.
#include <gtest/gtest.h>

#include <random>

#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/update.h"
#include "world/clip.h"
#include "world/pools.h"

namespace {

struct Clip : ::testing::Test {
  Polygon_Frame frame{};
  Selected_Window_Record saved_window;
  i32 saved_scale = 0, saved_scale9 = 0, saved_bank = 0;
  void SetUp() override {
    saved_window = Selected_Window;
    saved_scale = Projection_Scale;
    saved_scale9 = Projection_Scale_9;
    saved_bank = Clip_UV_Bank;
    Projection_Scale = 320;
    Projection_Scale_9 = 320 << 9;
    Selected_Window.Center_X_9 = 32 << 9;
    Selected_Window.Center_Y_9 = 24 << 9;
    Selected_Window.Face_Clip_Rect = {0, 63 << 9, 0, 47 << 9};
    Clip_UV_Bank = 0;
  }
  void TearDown() override {
    Selected_Window = saved_window;
    Projection_Scale = saved_scale;
    Projection_Scale_9 = saved_scale9;
    Clip_UV_Bank = saved_bank;
  }
  // Corner k at coordinate 100 + k.
  void corner(i32 k, i32 vx, i32 vy, i32 vz, i32 sx, i32 sy, u16 shade, i32 u) {
    u32 c = 100 + (u32)k;
    Coordinate_View_X[c] = vx;
    Coordinate_View_Y[c] = vy;
    Coordinate_View_Z[c] = vz;
    Coordinate_Screen_X[c] = sx;
    Coordinate_Screen_Y[c] = sy;
    for (i32 j = 0; j < 3; ++j) Coordinate_Shade[c][j] = shade;
    Clip_UV[Clip_UV_Bank + k][0] = u;
    Clip_UV[Clip_UV_Bank + k][1] = u;
    frame.Coordinate[k] = c;
    frame.Nof_Coordinates = (u8)(k + 1);
  }
  // A face on the plane z = depth, facing the camera.
  void plane_at(i32 depth) {
    frame.Normal[0] = frame.Normal[1] = 0;
    frame.Normal[2] = FIXED_ONE_2_30;
    frame.Normal_D = -depth * 32;
  }
};

TEST_F(Clip, CornerBehindTheNearPlaneBecomesTwoCornersAtDepthTen) {
  corner(0, -100, 0, 30, 0, 0, 100, 0);
  corner(1, 100, 0, 30, 0, 0, 100, 0);
  corner(2, 0, 0, -10, 0, 0, 300, 8 << 12);
  clip_polygon_near(&frame);
  ASSERT_EQ(frame.Nof_Coordinates, 4);
  EXPECT_EQ(Clip_UV_Bank, 10);
  // walking from the last corner: the crossing towards the hidden corner
  // from the first, the two visible corners, the crossing from the second;
  // each crossing halfway, since 30 -> 10 is half of 30 -> -10
  const i32 want_x[4] = {-50, -100, 100, 50}, want_z[4] = {10, 30, 30, 10};
  const i32 want_shade[4] = {200, 100, 100, 200}, want_u[4] = {4 << 12, 0, 0, 4 << 12};
  for (i32 k = 0; k < 4; ++k) {
    EXPECT_EQ(frame.Coordinate[k], (u32)k);
    EXPECT_EQ(Coordinate_View_X[k], want_x[k]) << k;
    EXPECT_EQ(Coordinate_View_Z[k], want_z[k]) << k;
    EXPECT_EQ(Coordinate_Shade[k][1], want_shade[k]) << k;
    EXPECT_EQ(Clip_UV[10 + k][0], want_u[k]) << k;
    EXPECT_EQ(Coordinate_Screen_X[k], (32 << 9) + project_coordinate_9(want_x[k], want_z[k])) << k;
    EXPECT_EQ(Coordinate_Screen_Y[k], 24 << 9) << k;
  }
}

TEST_F(Clip, PolygonWhollyBehindTheNearPlaneIsEmptied) {
  for (i32 k = 0; k < 3; ++k) corner(k, k * 10, 0, 9, 0, 0, 256, 0);
  clip_polygon_near(&frame);
  EXPECT_EQ(frame.Nof_Coordinates, 0);
}

TEST_F(Clip, DiamondOverEveryEdgeEndsWithEightCornersInside) {
  plane_at(320);  // one view unit is one pixel at this depth
  const i32 px[4][2] = {{32, -10}, {80, 24}, {32, 60}, {-20, 24}};
  for (i32 k = 0; k < 4; ++k) {
    i32 x = px[k][0], y = px[k][1];
    corner(k, x - 32, 24 - y, 320, x << 9, y << 9, 256, 12345);
  }
  clip_polygon_screen(&frame);
  ASSERT_EQ(frame.Nof_Coordinates, 8);
  EXPECT_EQ(Clip_UV_Bank, 0);
  for (i32 k = 0; k < 8; ++k) {
    EXPECT_GE(Coordinate_Screen_X[k], 0) << k;
    EXPECT_LE(Coordinate_Screen_X[k], 63 << 9) << k;
    EXPECT_GE(Coordinate_Screen_Y[k], 0) << k;
    EXPECT_LE(Coordinate_Screen_Y[k], 47 << 9) << k;
    // the texel is the same at every corner, so every crossing keeps it
    EXPECT_EQ(Clip_UV[k][0], 12345) << k;
    EXPECT_EQ(Coordinate_View_Z[k], 320) << k;
    // the crossing lies on the face: its view x is its pixel less the centre
    EXPECT_NEAR(Coordinate_View_X[k], Coordinate_Screen_X[k] / 512.0 - 32, 1.0) << k;
  }
}

TEST_F(Clip, CornerOnTheLeftEdgeStaysOnceWithNoCrossing) {
  plane_at(320);
  corner(0, -32, 14, 320, 0, 10 << 9, 256, 0);
  corner(1, -12, 19, 320, 20 << 9, 5 << 9, 256, 0);
  corner(2, -12, 4, 320, 20 << 9, 20 << 9, 256, 0);
  clip_polygon_screen(&frame);
  ASSERT_EQ(frame.Nof_Coordinates, 3);
  const i32 want[3][2] = {{0, 10 << 9}, {20 << 9, 5 << 9}, {20 << 9, 20 << 9}};
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_EQ(Coordinate_Screen_X[k], want[k][0]);
    EXPECT_EQ(Coordinate_Screen_Y[k], want[k][1]);
  }
}

TEST_F(Clip, EveryPassStaysWithinTheFrameWhateverTheCorners) {
  std::mt19937 rng(3);
  for (i32 round = 0; round < 3000; ++round) {
    frame = Polygon_Frame{};
    frame.Normal[0] = (i32)rng();
    frame.Normal[1] = (i32)rng();
    frame.Normal[2] = (i32)rng();
    frame.Normal_D = (i32)rng();
    i32 n = 3 + (i32)(rng() % 8);
    for (i32 k = 0; k < n; ++k) {
      i32 big = rng() % 2 ? (i32)rng() : (i32)(rng() % 200000) - 100000;
      corner(k, (i32)rng() % 1000, big, (i32)(rng() % 60) - 20, big, (i32)rng(), (u16)rng(), (i32)rng());
    }
    if (rng() % 2) {
      clip_polygon_near(&frame);
      EXPECT_TRUE(Clip_UV_Bank == 0 || Clip_UV_Bank == 10);
    } else {
      clip_polygon_screen(&frame);
    }
    ASSERT_LE(frame.Nof_Coordinates, FRAME_MAX_VERTICES) << round;
    for (i32 k = 0; k < frame.Nof_Coordinates; ++k) ASSERT_EQ(frame.Coordinate[k], (u32)k);
    Clip_UV_Bank = 0;
  }
}

}  // namespace
