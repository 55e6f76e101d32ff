// Scaled copies of a shape, with and without jitter.
#include <gtest/gtest.h>

#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

namespace {

// The world is reset before and after a test, and scripted random values are dropped at the end,
// so a draw left over from one test cannot feed the next.
class RescaleTest : public testing::Test {
 protected:
  void SetUp() override { wb_reset_world(); }
  void TearDown() override {
    clear_random_script();
    wb_reset_world();
  }
  static const i32 *coord(i32 o, i32 k) { return Local_Coordinate[Object_First_Coord[o] + k]; }
};

TEST_F(RescaleTest, ExactScalesTruncateTowardZeroAndGrowTheRadius) {
  // m is the largest of the three scales, and m / 4 truncates too: 50 / 4 = 12, so 1000 x 62 / 100
  // = 620. In the last row 3000 x 1920000 and 1000 x 2400000 both pass 32 bits before the division
  // by 100, so the products need a wider type.
  struct {
    i32 scale[3];
    i32 in[3], out[3];
    i32 radius;   // source radius 1000 x (m + m / 4) / 100
  } cases[] = {
      {{100, 100, 100}, {10, -20, 30}, {10, -20, 30}, 1250},
      {{50, 50, 50}, {-7, 7, -1}, {-3, 3, 0}, 620},             // -7 x 50 / 100 = -3, m 50 + 12
      {{200, 100, 300}, {11, 11, 11}, {22, 11, 33}, 3750},      // m 300 + 75
      {{1920000, 100, 100}, {3000, 1, 1}, {57600000, 1, 1}, 24000000},   // a big sprite: no overflow
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale[0] << " " << c.scale[1] << " " << c.scale[2]);
    wb_reset_world();
    i32 src = wb_add_object(2, 1), dst = wb_add_object(2, 1);
    wb_set_coord(src, 0, c.in[0], c.in[1], c.in[2]);
    Write_Rayon[src] = 1000;
    Object_Transformed[dst] = 1;
    rescale_object(dst, src, c.scale);
    for (i32 a = 0; a < 3; a++) EXPECT_EQ(coord(dst, 0)[a], c.out[a]) << a;
    EXPECT_EQ(Object_Rayon[dst], c.radius);
    EXPECT_EQ(Object_Transformed[dst], 0);
    // The source is left as it was.
    EXPECT_EQ(coord(src, 0)[0], c.in[0]);
  }
}

TEST_F(RescaleTest, InPlaceTwiceQuadruples) {
  i32 o = wb_add_object(1, 1);
  wb_set_coord(o, 0, 3, -5, 7);
  Write_Rayon[o] = 100;
  const i32 twice[3] = {200, 200, 200};
  // With source and destination the same object, the second call starts from the first one's
  // result: 3 goes to 6, then 12, and the radius 100 to 250, then 625.
  rescale_object(o, o, twice);
  rescale_object(o, o, twice);
  EXPECT_EQ(coord(o, 0)[0], 12);
  EXPECT_EQ(coord(o, 0)[1], -20);
  EXPECT_EQ(coord(o, 0)[2], 28);
  EXPECT_EQ(Object_Rayon[o], 625);   // 100 x 2.5 x 2.5
}

TEST_F(RescaleTest, JitterIsDrawnPerAxisPerCoordinate) {
  i32 src = wb_add_object(2, 1), dst = wb_add_object(2, 1);
  wb_set_coord(src, 0, 100, 100, 100);
  wb_set_coord(src, 1, -100, 200, 1000);
  Write_Rayon[src] = 100;
  // With a parent set, the flag expected to be cleared is Object_Child_Transformed; the first test
  // sets no parent and checks Object_Transformed.
  Object_Parent[dst] = 3;
  Object_Child_Transformed[dst] = 1;
  const i32 scale[3] = {100, 140, 100}, jitter[3] = {25, 25, 25};
  // x, y, z of coordinate 0, then of coordinate 1.
  script_random_values({-25, 25, 0, 10, -25, 3});
  // A draw is added to its axis's percentage before scaling: y of coordinate 1 is 200 x (140 - 25)
  // / 100 = 230.
  scale_object_shape(dst, src, scale, jitter);
  EXPECT_EQ(random_script_left(), 0);
  const i32 want[2][3] = {{75, 165, 100}, {-110, 230, 1030}};
  for (i32 k = 0; k < 2; k++)
    for (i32 a = 0; a < 3; a++) EXPECT_EQ(coord(dst, k)[a], want[k][a]) << k << " " << a;
  // 165 is 140 + 25, the largest percentage reached; its quarter truncates to 41.
  EXPECT_EQ(Object_Rayon[dst], 100 * (165 + 41) / 100);
  EXPECT_EQ(Object_Child_Transformed[dst], 0);
}

TEST_F(RescaleTest, OnlyCoordinatesBothRunsOwnAreWritten) {
  i32 src = wb_add_object(1, 1), dst = wb_add_object(3, 1);
  wb_set_coord(src, 0, 10, 10, 10);
  wb_set_coord(dst, 1, 5, 5, 5);
  // The source's colour-average coordinate lies behind its run: untouched.
  const i32 behind = Local_Coordinate[Object_First_Coord[src] + 1][0];
  const i32 scale[3] = {200, 200, 200};
  rescale_object(dst, src, scale);
  EXPECT_EQ(coord(dst, 0)[0], 20);
  EXPECT_EQ(coord(dst, 1)[0], 5);
  EXPECT_EQ(Local_Coordinate[Object_First_Coord[src] + 1][0], behind);
  // A run that leaves the pool writes nothing outside it.
  Object_First_Coord[dst] = MAX_COORDINATES - 1;
  // Five coordinates starting at the pool's last slot leave room for one, which receives 10 x 200
  // / 100 = 20.
  Object_Nof_Coord[dst] = 5;
  Object_Nof_Coord[src] = 5;
  rescale_object(dst, src, scale);
  EXPECT_EQ(Local_Coordinate[MAX_COORDINATES - 1][0], 20);
  Object_First_Coord[dst] = -3;
  rescale_object(dst, src, scale);   // nothing to write, no crash
}

}  // namespace
