// Weapon hits, energy changes and the range helpers.
#include <gtest/gtest.h>

#include "game/hits.h"
#include "support/world_builder.h"
#include "world/objects.h"

namespace {

class HitsTest : public testing::Test {
 protected:
  void SetUp() override { wb_reset_world(); }
  void TearDown() override { wb_reset_world(); }
};

TEST_F(HitsTest, GapAndRange) {
  i32 a = wb_add_object(1, 1), b = wb_add_object(1, 1);
  Object_Rayon[a] = 100;
  Object_Rayon[b] = 50;
  Object_Range[a] = 1000;
  struct {
    i32 distance, gap, in_range;
  } cases[] = {
      {1150, 1000, 0},   // the gap must be below the range
      {1149, 999, 1},
      {100, 0, 1},       // overlapping objects have no gap
      {0, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.distance);
    Object_Position[b][0] = c.distance;   // on one axis the approximate length is exact
    EXPECT_EQ(unit_gap(a, b), c.gap);
    EXPECT_EQ(unit_gap(b, a), c.gap);
    EXPECT_EQ(target_in_range(a, b), c.in_range);
  }
  EXPECT_EQ(range_with_margin(a), 3000);
  Object_Range[a] = 0x7fffffff;
  EXPECT_EQ(range_with_margin(a), 0x7fffffff);
  EXPECT_EQ(target_in_range(-1, b), 0);
  EXPECT_EQ(target_in_range(a, MAX_OBJECTS), 0);
}

}  // namespace
