// Contact tests: the crossing-count boundary, the plane crossing, nearest
// and first modes, chaining, spheres, turning faces and the sphere's foot
// on tilted faces.
#include <gtest/gtest.h>

#include "core/fixed.h"
#include "game/collisions.h"
#include "game/gameloop.h"
#include "game/intersect.h"
#include "platform/video.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

namespace {

constexpr i32 ONE = FIXED_ONE_2_30;

// Face k of object o becomes the quadrilateral over coordinates 4k..4k+3,
// set to the given corners, with the kept plane n . p + d = 0 and its box.
void set_quad(i32 o, i32 k, const i32 (&c)[4][3], const i32 (&n)[3], i32 d) {
  Face &f = Universe_Face[Object_First_Face[o] + k];
  f.Nof_Sides = 4;
  for (i32 j = 0; j < 4; ++j) {
    wb_set_coord(o, 4 * k + j, c[j][0], c[j][1], c[j][2]);
    f.Coord[j] = static_cast<u32>(Object_First_Coord[o] + 4 * k + j);
  }
  for (i32 a = 0; a < 3; ++a) {
    f.Object_Normal[a] = n[a];
    f.Box[a] = std::min(std::min(c[0][a], c[1][a]), std::min(c[2][a], c[3][a]));
    f.Box[3 + a] = std::max(std::max(c[0][a], c[1][a]), std::max(c[2][a], c[3][a]));
  }
  f.Object_Plane_D = d * 32;
}

// A square x, y in 0..size at height z, facing +z.
void z_square(i32 o, i32 k, i32 z, i32 size = 1000) {
  set_quad(o, k, {{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}}, {0, 0, ONE}, -z);
}

void set_path(i32 o, std::initializer_list<i32> from, std::initializer_list<i32> to) {
  for (i32 k = 0; k < 3; ++k) {
    Object_Previous_Position[o][k] = from.begin()[k];
    Write_Position[o][k] = to.begin()[k];
  }
  set_up_object_path(o);
  Nearest_Hit_Distance = NO_HIT_DISTANCE;
  Hit_Face = nullptr;
}

class Intersect : public testing::Test {
 protected:
  void SetUp() override {
    wb_reset_world();
    Horizontal_Stretch_Shift = 3;
    Frame_No = 7;
    mover = wb_add_object(1, 0, 16);
  }
  i32 mover = 0;
};

TEST(PointInPolygon, SquareBoundaryFollowsTheCrossingCount) {
  const i32 square[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct {
    i32 u, v, inside;
  } cases[] = {
      {0, 5, 0},    // the edge of smallest u counts twice
      {10, 5, 1}, {5, 0, 1}, {5, 10, 1}, {5, 5, 1},
      {-1, 5, 0}, {11, 5, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.u << ", " << c.v << ")");
    EXPECT_EQ(point_in_polygon(c.u, c.v, square, 4), c.inside);
  }
  const i32 triangle[3][2] = {{0, 0}, {100, 0}, {0, 100}};
  EXPECT_EQ(point_in_polygon(40, 40, triangle, 3), 1);
  EXPECT_EQ(point_in_polygon(60, 60, triangle, 3), 0);
}

TEST_F(Intersect, PathCrossingRuleAndContactPoint) {
  i32 t = wb_add_object(4, 1);
  z_square(t, 0, 100);
  struct {
    i32 from_z, to_z, hit, hit_z, distance;
  } cases[] = {
      {0, 200, 1, 100, 100},    // front to back, half way
      {300, 50, 1, 100, 200},   // from behind
      {0, 100, 1, 100, 100},    // the end on the plane
      {100, 100, 1, 100, 0},    // lying in the plane: contact at the start
      {0, 99, 0, 0, 0},
      {101, 300, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from_z << " -> " << c.to_z);
    set_path(mover, {500, 500, c.from_z}, {500, 500, c.to_z});
    ASSERT_EQ(segment_hits_static_faces(mover, t, 1), c.hit);
    if (!c.hit) {
      EXPECT_EQ(Nearest_Hit_Distance, NO_HIT_DISTANCE);
      EXPECT_EQ(Hit_Face, nullptr);
      continue;
    }
    EXPECT_EQ(Hit_Point[2], c.hit_z);
    EXPECT_EQ(Hit_Point[0], 500);
    EXPECT_EQ(Nearest_Hit_Distance, c.distance);
    EXPECT_EQ(Hit_Face, &Universe_Face[Object_First_Face[t]]);
  }
  // Beside the square, and the same through segment_hits_polygon.
  set_path(mover, {1500, 500, 0}, {1500, 500, 200});
  EXPECT_EQ(segment_hits_static_faces(mover, t, 1), 0);
  const i32 a[3] = {500, 500, 0}, b[3] = {500, 500, 400};
  Hit_Face = nullptr;
  EXPECT_EQ(segment_hits_polygon(a, b, &Universe_Face[Object_First_Face[t]]), 1);
  EXPECT_EQ(Hit_Point[2], 100);
  EXPECT_EQ(Nearest_Hit_Distance, 100);
  EXPECT_EQ(Hit_Face, nullptr);
}

TEST_F(Intersect, FirstModeStopsAtFaceOrderNearestModeFindsNearest) {
  i32 t = wb_add_object(8, 2);
  z_square(t, 0, 150);   // farther, but first in face order
  z_square(t, 1, 50);
  set_path(mover, {500, 500, 0}, {500, 500, 200});
  EXPECT_EQ(segment_hits_static_faces(mover, t, 0), 1);
  EXPECT_EQ(Hit_Point[2], 150);
  set_path(mover, {500, 500, 0}, {500, 500, 200});
  EXPECT_EQ(segment_hits_static_faces(mover, t, 1), 1);
  EXPECT_EQ(Hit_Point[2], 50);
  EXPECT_EQ(Hit_Face, &Universe_Face[Object_First_Face[t] + 1]);
  // A recorded nearer contact hides both faces.
  set_path(mover, {500, 500, 0}, {500, 500, 200});
  Nearest_Hit_Distance = 50;
  EXPECT_EQ(segment_hits_static_faces(mover, t, 1), 0);
}

TEST_F(Intersect, ChainedTestsKeepTheNearestAndTiesGoToTheEarlier) {
  i32 near_ship = wb_add_object(1, 0), far_ship = wb_add_object(1, 0), twin = wb_add_object(1, 0);
  auto place = [](i32 o, i32 x, i32 r) {
    Write_Position[o][0] = x;
    Write_Position[o][1] = Write_Position[o][2] = 0;
    Write_Rayon[o] = r;
  };
  // Fractions of a path of 1024 that 2.30 holds exactly.
  place(near_ship, 256, 50);
  place(far_ship, 768, 50);
  place(twin, 256, 80);
  set_path(mover, {0, 0, 0}, {1024, 0, 0});
  EXPECT_EQ(segment_passes_sphere(mover, far_ship), 1);
  EXPECT_EQ(Nearest_Hit_Distance, 768);
  EXPECT_EQ(segment_passes_sphere(mover, near_ship), 1);
  EXPECT_EQ(Nearest_Hit_Distance, 256);
  EXPECT_EQ(segment_passes_sphere(mover, twin), 0);   // the same distance
  EXPECT_EQ(segment_passes_sphere(mover, far_ship), 0);
  EXPECT_EQ(Hit_Point[0], 256);
}

TEST_F(Intersect, SphereMeasuresLevelWithTheCentreAlongTheMainAxis) {
  i32 t = wb_add_object(1, 0);
  struct {
    std::initializer_list<i32> from, to, centre;
    i32 radius, hit, px, py;
  } cases[] = {
      {{0, 0, 0}, {1000, 0, 0}, {500, 80, 0}, 100, 1, 500, 0},
      {{0, 0, 0}, {1000, 0, 0}, {500, 120, 0}, 100, 0, 0, 0},
      // Beyond the end: measured at the end point.
      {{0, 0, 0}, {1000, 0, 0}, {1200, 0, 0}, 250, 1, 1000, 0},
      // One path behind the start: measured at the end point too.
      {{0, 0, 0}, {100, 0, 0}, {-100, 0, 0}, 150, 0, 0, 0},
      {{0, 0, 0}, {100, 0, 0}, {-100, 0, 0}, 250, 1, 100, 0},
      // A path that did not move: the previous position.
      {{40, 30, 0}, {40, 30, 0}, {0, 0, 0}, 100, 1, 40, 30},
      {{400, 30, 0}, {400, 30, 0}, {0, 0, 0}, 100, 0, 0, 0},
      // y dominates.
      {{0, 0, 0}, {100, 1000, 0}, {50, 500, 0}, 10, 1, 50, 500},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "centre " << c.centre.begin()[0] << ", radius " << c.radius);
    for (i32 k = 0; k < 3; ++k) Write_Position[t][k] = c.centre.begin()[k];
    Write_Rayon[t] = c.radius;
    set_path(mover, c.from, c.to);
    ASSERT_EQ(segment_passes_sphere(mover, t), c.hit);
    if (c.hit) {
      EXPECT_EQ(Hit_Point[0], c.px);
      EXPECT_EQ(Hit_Point[1], c.py);
      EXPECT_EQ(Hit_Face, nullptr);
    }
  }
}

TEST_F(Intersect, TurnedBoxIsHitWhereItsStaticTwinIs) {
  i32 fixed = wb_add_object(4, 1), turning = wb_add_object(4, 1);
  z_square(fixed, 0, 800, 1600);
  z_square(turning, 0, 800, 1600);
  Object_Max_Turn_Angle[turning] = 100;
  Object_Transformed[turning] = 1;   // world corners already current
  for (i32 k = 0; k < 9; ++k) Object_Steer_Matrix[turning][k] = Identity_Matrix[k];
  // A camera away from the origin, turned a quarter about y.
  const i32 turned[9] = {0, 0, -ONE, 0, ONE, 0, ONE, 0, 0};
  for (i32 k = 0; k < 9; ++k) Camera_Matrix[k] = turned[k];
  Camera_X = 8000;
  Camera_Y = -400;
  Camera_Z = 16000;
  set_path(mover, {808, 400, 0}, {808, 400, 1600});
  ASSERT_EQ(segment_hits_static_faces(mover, fixed, 1), 1);
  i32 fixed_point[3] = {Hit_Point[0], Hit_Point[1], Hit_Point[2]};
  i32 fixed_distance = Nearest_Hit_Distance;
  set_path(mover, {808, 400, 0}, {808, 400, 1600});
  ASSERT_EQ(segment_hits_turning_faces(mover, turning, 1), 1);
  for (i32 k = 0; k < 3; ++k) EXPECT_EQ(Hit_Point[k], fixed_point[k]);
  EXPECT_EQ(Nearest_Hit_Distance, fixed_distance);
  EXPECT_EQ(Universe_Face[Object_First_Face[turning]].Plane_Stamp, Frame_No);
  // Beside both.
  set_path(mover, {1700, 400, 0}, {1700, 400, 1600});
  EXPECT_EQ(segment_hits_static_faces(mover, fixed, 1), 0);
  EXPECT_EQ(segment_hits_turning_faces(mover, turning, 1), 0);
}

TEST_F(Intersect, SmallTurningPairsTouchAtFiveEighthsOfTheRadiusSum) {
  i32 b = wb_add_object(1, 0);
  Write_Rayon[mover] = 3000;
  Write_Rayon[b] = 5000;   // sum 8000: five eighths is 5000
  for (i32 x : {4999, 5000, 5001, 8000}) {
    SCOPED_TRACE(x);
    Write_Position[mover][0] = x;
    Nearest_Hit_Distance = NO_HIT_DISTANCE;
    Hit_Face = &Universe_Face[1];
    i32 hit = sphere_touches_turning_faces(mover, b);
    EXPECT_EQ(hit, x <= 5000 ? 1 : 0);
    if (hit) {
      EXPECT_EQ(Nearest_Hit_Distance, x);
      EXPECT_EQ(Hit_Face, nullptr);
    }
  }
}

// A face tilted 45 degrees: the sphere's test point is the foot of the
// perpendicular, so a centre over the face near its edge touches and one
// beyond the edge does not.
TEST_F(Intersect, SphereFootOnATiltedFace) {
  constexpr i32 S = 759250125;   // sin 45 degrees in 2.30
  i32 b = wb_add_object(4, 1);
  set_quad(b, 0, {{0, 0, 0}, {1000, 0, 0}, {1000, -1000, 1000}, {0, -1000, 1000}}, {0, S, S}, 0);
  Write_Position[b][0] = 500;
  Write_Position[b][1] = -500;
  Write_Position[b][2] = 500;
  Write_Rayon[b] = 2000;
  Write_Rayon[mover] = 1000;   // touching band 625
  // The centre 500 off the plane above a foot at (500, -y, y).
  const i32 off = 354;   // 500 x sin 45
  struct {
    i32 foot_y, hit;
  } cases[] = {{990, 1}, {10, 1}, {1010, 0}, {-10, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.foot_y);
    Write_Position[mover][0] = 500;
    Write_Position[mover][1] = -c.foot_y + off;
    Write_Position[mover][2] = c.foot_y + off;
    Nearest_Hit_Distance = NO_HIT_DISTANCE;
    ASSERT_EQ(sphere_touches_static_faces(mover, b), c.hit);
    if (c.hit) {
      EXPECT_NEAR(Hit_Point[1], -c.foot_y, 2);
      EXPECT_NEAR(Hit_Point[2], c.foot_y, 2);
      EXPECT_NEAR(Nearest_Hit_Distance, 500, 2);
    }
  }
  // Beyond the band: 700 off the plane.
  Write_Position[mover][1] = -500 + 495;
  Write_Position[mover][2] = 500 + 495;
  EXPECT_EQ(sphere_touches_static_faces(mover, b), 0);
}

// The same foot rule in view space for a large turning obstacle; the
// recorded world point is the foot's world image.
TEST_F(Intersect, TurningSphereFootIsTheWorldImageOfTheViewFoot) {
  i32 b = wb_add_object(4, 1);
  z_square(b, 0, 0, 20000);
  Object_Max_Turn_Angle[b] = 100;
  Object_Transformed[b] = 1;
  for (i32 k = 0; k < 9; ++k) Object_Steer_Matrix[b][k] = Identity_Matrix[k];
  Write_Position[b][0] = Write_Position[b][1] = 10000;
  Write_Rayon[b] = 14000;
  Write_Rayon[mover] = 8000;   // band 5000
  Camera_X = 3000;
  set_path(mover, {6000, 7000, 4000}, {6000, 7000, 3000});
  ASSERT_EQ(sphere_touches_turning_faces(mover, b), 1);
  EXPECT_EQ(Nearest_Hit_Distance, 3000);
  EXPECT_EQ(Hit_Point[0], 6000);
  EXPECT_EQ(Hit_Point[1], 7000);
  EXPECT_EQ(Hit_Point[2], 0);
  set_path(mover, {26000, 7000, 4000}, {26000, 7000, 3000});
  EXPECT_EQ(sphere_touches_turning_faces(mover, b), 0);
}

TEST_F(Intersect, DamagedFacesAreSkipped) {
  i32 t = wb_add_object(8, 2);
  z_square(t, 0, 100);
  z_square(t, 1, 100);
  Universe_Face[Object_First_Face[t]].Nof_Sides = 7;
  Universe_Face[Object_First_Face[t] + 1].Coord[2] = MAX_COORDINATES + 5;
  set_path(mover, {500, 500, 0}, {500, 500, 200});
  EXPECT_EQ(segment_hits_static_faces(mover, t, 1), 0);
  Object_Nof_Face[t] = 1 << 30;   // a run beyond the pool stops at its end
  Object_First_Face[t] = MAX_FACES - 1;
  EXPECT_EQ(segment_hits_static_faces(mover, t, 1), 0);
  EXPECT_EQ(segment_hits_turning_faces(mover, t, 1), 0);
}

}  // namespace
