#include <gtest/gtest.h>

#include "core/types.h"
#include "game/camera.h"

constexpr i32 ONE = 1 << 30;

TEST(Camera, EarsStartAsTheIdentityCamerasEars) {
  const i32 expected[3][3] = {{-ONE, 0, 0}, {ONE, 0, 0}, {0, 0, -ONE}};
  for (int e = 0; e < 3; ++e)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Ear_Vector[e][k], expected[e][k]) << e << "," << k;
}
