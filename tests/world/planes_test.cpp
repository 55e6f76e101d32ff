// Face planes in view and world space, the fallback plane, and the face
// record services.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/fixed.h"
#include "support/world_builder.h"
#include "graphics/imagedraw.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/trees.h"

namespace {

// 1.0 in the fixed-point form of the normals, which have 30 fraction bits. Plane constants have 5,
// hence the << 5 in the expected values.
constexpr i32 ONE = 0x40000000;

// Works on a face held by the test itself, not one in Universe_Face, but with a real owner and
// real coordinate slots, because the plane functions look both up.
class Planes : public ::testing::Test {
 protected:
  i32 owner;
  Face face;
  void SetUp() override {
    wb_reset_world();
    owner = wb_add_object(4, 1);
    face = Face{};
    face.Owner = static_cast<i16>(owner);
    face.Nof_Sides = 3;
    // All four corner slots are filled although the face starts as a triangle, so corners() has a
    // valid index for up to four points.
    for (i32 k = 0; k < 4; ++k) face.Coord[k] = Object_First_Coord[owner] + k;
    face.Front_Visible = 1;
    // A plane computed for the current frame is stamped with this number, so 77 in the checks
    // means the stamp was written.
    Frame_No = 77;
  }
  // View-space corners (and the same points as world coordinates).
  void corners(std::initializer_list<std::array<i32, 3>> points) {
    i32 k = 0;
    for (const auto &p : points) {
      u32 c = face.Coord[k++];
      Coordinate_View_X[c] = p[0];
      Coordinate_View_Y[c] = p[1];
      Coordinate_View_Z[c] = p[2];
      // View and world positions are made equal, so planes computed in either space can be checked
      // against the same numbers.
      for (i32 a = 0; a < 3; ++a) Universe_Coordinate[c][a] = p[a];
    }
  }
};

TEST_F(Planes, TriangleFacingAwayAndItsBackSide) {
  // The edges from corner 0 are (100, 0, 0) and (0, 100, 0), and their cross product points along
  // +z. The constant is minus the normal times corner 0, which is -100, or -3200 with its 5
  // fraction bits.
  corners({{0, 0, 100}, {100, 0, 100}, {0, 100, 100}});
  compute_face_plane(&face);
  EXPECT_EQ(face.Normal[0], 0);
  EXPECT_EQ(face.Normal[1], 0);
  EXPECT_EQ(face.Normal[2], ONE);
  EXPECT_EQ(face.Plane_D, -100 << 5);
  EXPECT_EQ(face.Plane_Stamp, 77u);
  const i32 on_plane[3] = {30, 40, 100}, behind[3] = {0, 0, 150};
  EXPECT_EQ(face_plane_distance(&face, on_plane), 0);
  // Distances come back in whole units: 150 - 100 = 50.
  EXPECT_EQ(face_plane_distance(&face, behind), 50);

  // Seen from the back, normal and constant both change sign, so the plane stays the same and just
  // its positive side is swapped.
  face.Front_Visible = 0;
  compute_face_plane(&face);
  EXPECT_EQ(face.Normal[2], -ONE);
  EXPECT_EQ(face.Plane_D, 100 << 5);
}

struct Fallback_Case {
  const char *what;
  i32 sides;
  std::array<i32, 3> p0, p1, p2;
  // Whether Plane_Stamp takes the frame number. The face that is too wide gets the fallback plane
  // but keeps its old stamp.
  bool stamped;
};

TEST_F(Planes, FallbackPlaneFacesTheCameraAtTheFirstCorner) {
  // The plane is z = 60 with its normal towards the camera, so D is 60 * 32 = 1920. The collinear
  // corners give edges (10, 10, 10) and (20, 20, 20), whose cross product is zero. The line and
  // the point leave their unused corners at zero.
  const Fallback_Case cases[] = {
      {"line", 2, {5, 5, 60}, {50, 5, 60}, {0, 0, 0}, true},
      {"point", 1, {5, 5, 60}, {0, 0, 0}, {0, 0, 0}, true},
      {"collinear", 3, {0, 0, 60}, {10, 10, 70}, {20, 20, 80}, true},
      {"too wide", 3, {0, 0, 60}, {300000, 0, 60}, {0, 100, 60}, false},
  };
  for (const Fallback_Case &c : cases) {
    face.Nof_Sides = static_cast<u8>(c.sides);
    // Any value other than 77 will do; it shows whether the stamp was touched.
    face.Plane_Stamp = 5;
    corners({c.p0, c.p1, c.p2});
    compute_face_plane(&face);
    EXPECT_EQ(face.Normal[0], 0) << c.what;
    EXPECT_EQ(face.Normal[1], 0) << c.what;
    EXPECT_EQ(face.Normal[2], -ONE) << c.what;
    EXPECT_EQ(face.Plane_D, 60 << 5) << c.what;
    EXPECT_EQ(face.Plane_Stamp, c.stamped ? 77u : 5u) << c.what;
  }
  // An object drawn flat facing the view always gets it.
  Object_Render[owner] = 1;
  // These corners span a proper slanted plane, so the fallback can come just from the render
  // setting. Corner 0 has z = 40, which gives D = 1280.
  face.Nof_Sides = 3;
  corners({{0, 0, 40}, {100, 0, 100}, {0, 100, 100}});
  compute_face_plane(&face);
  EXPECT_EQ(face.Normal[2], -ONE);
  EXPECT_EQ(face.Plane_D, 40 << 5);
}

TEST_F(Planes, WideEdgesAreScaledDownToTheSameNormal) {
  // A slanted triangle, then the same one 200 and 400 times larger (edges
  // of 20,000 are halved, of 40,000 quartered). Its unit normal is
  // (-0.3, -0.6, 1) / sqrt(1.45), up to the rounding of the integer length.
  const i32 base[3][3] = {{0, 0, 0}, {100, 0, 30}, {0, 100, 60}};
  // The edges (100, 0, 30) and (0, 100, 60) have the cross product (-3000, -6000, 10000), which is
  // (-0.3, -0.6, 1) before it is divided by its length, the square root of 1.45.
  const double exact[3] = {-0.3 / 1.2041594578792296, -0.6 / 1.2041594578792296,
                           1.0 / 1.2041594578792296};
  // Filled in the pass for 200 and compared in the pass for 400, so 200 must stay ahead of 400 in
  // the list.
  i32 at_200[3] = {0, 0, 0};
  for (i32 scale : {1, 200, 400}) {
    // Adding 10 to each z moves the triangle away from the camera without changing its edges.
    corners({{base[0][0] * scale, base[0][1] * scale, base[0][2] * scale + 10},
             {base[1][0] * scale, base[1][1] * scale, base[1][2] * scale + 10},
             {base[2][0] * scale, base[2][1] * scale, base[2][2] * scale + 10}});
    compute_face_plane(&face);
    for (i32 k = 0; k < 3; ++k) EXPECT_NEAR(face.Normal[k] / (double)ONE, exact[k], 1e-4) << scale;
    if (scale == 200) {
      for (i32 k = 0; k < 3; ++k) at_200[k] = face.Normal[k];
    }
    if (scale == 400) {
      // Edges of 20,000 halved and of 40,000 quartered both become 10,000, so the two normals are
      // worked out from the same numbers and may differ by no more than 2 units of the last place.
      for (i32 k = 0; k < 3; ++k) EXPECT_NEAR(face.Normal[k], at_200[k], 2) << k;
    }
  }
}

TEST_F(Planes, SetUpPlaneIsTheWorldPlaneKeptForLaterFrames) {
  // The last two corners are swapped compared with the first test, so the cross product points
  // along -z.
  corners({{0, 0, 100}, {0, 100, 100}, {100, 0, 100}});
  face.Front_Visible = 0;
  face.Plane_Stamp = 9;
  init_face_plane(&face);
  // Set to 0 beforehand. If that 0 had been used in the computation, the normal would have come
  // out as +ONE.
  EXPECT_EQ(face.Front_Visible, 1);
  EXPECT_EQ(face.Normal[2], -ONE);
  EXPECT_EQ(face.Plane_D, 100 << 5);
  EXPECT_EQ(face.Object_Normal[2], -ONE);
  EXPECT_EQ(face.Object_Plane_D, 100 << 5);
  // Stamp 0 differs from the current frame 77, so the stored plane does not pass for this frame's
  // view plane.
  EXPECT_EQ(face.Plane_Stamp, 0u);
  const i32 p[3] = {7, 7, 90};
  // The normal times p gives -90, and adding the constant 100 leaves 10.
  EXPECT_EQ(face_object_plane_distance(&face, p), 10);
}

TEST_F(Planes, RotatedPlaneOfARootTurnsTheKeptNormal) {
  corners({{0, 0, 100}, {100, 0, 100}, {0, 100, 100}});
  face.Object_Normal[0] = ONE;   // kept normal along x
  // The owner turned a quarter about z: x goes to y.
  i32 *m = Object_Steer_Matrix[owner];
  for (i32 k = 0; k < 9; ++k) m[k] = 0;
  // The matrix is stored by rows, so m[3] carries x into y and m[1] carries y into -x. The kept
  // normal (1, 0, 0) becomes (0, 1, 0).
  m[3] = ONE;
  m[1] = -ONE;
  m[8] = ONE;
  // A turn limit above zero is what makes the owner's matrix count; a static owner's matrix is
  // left out.
  Object_Max_Turn_Angle[owner] = 100;
  rotate_face_plane(&face);
  EXPECT_EQ(face.Normal[0], 0);
  EXPECT_EQ(face.Normal[1], ONE);
  EXPECT_EQ(face.Plane_D, 0);   // corner 0 is on the view axis
  EXPECT_EQ(face.Plane_Stamp, 77u);

  // A foreground object is not turned at all.
  Object_Type_No[owner] = OBJECT_TYPE_FAKE_FOREGROUND;
  rotate_face_plane(&face);
  EXPECT_EQ(face.Normal[0], ONE);
}

TEST_F(Planes, ChildPlaneSeenFromBehindIsTurnedOnce) {
  i32 parent = wb_add_object(0, 0);
  Object_Parent[owner] = static_cast<i16>(parent);
  corners({{0, 0, 100}, {100, 0, 100}, {0, 100, 100}});
  face.Front_Visible = 0;
  // Object_Normal is still all zero, so the result must come from the corners. Reversing it a
  // second time for the back side would give +ONE and -3200.
  rotate_face_plane(&face);
  // The same plane as computed from the corners for its back side.
  EXPECT_EQ(face.Normal[2], -ONE);
  EXPECT_EQ(face.Plane_D, 100 << 5);
  EXPECT_EQ(face.Plane_Stamp, 77u);
}

TEST_F(Planes, LightingNormalIsTheWorldNormalWithoutConstant) {
  face.Object_Normal[2] = ONE;
  // Nonzero values are planted here and in the stamp, so the zeros expected later must have been
  // written by the call.
  face.Plane_D = 55;
  face.Plane_Stamp = 3;
  Object_Max_Turn_Angle[owner] = 0;   // static: not turned
  i32 *m = Object_Steer_Matrix[owner];
  for (i32 k = 0; k < 9; ++k) m[k] = 0;
  m[1] = ONE;
  // With row-wise storage m[5] carries z into y, the one entry that matters for a normal along z.
  m[5] = ONE;
  m[6] = ONE;
  rotate_face_normal(&face);
  EXPECT_EQ(face.Normal[2], ONE);
  EXPECT_EQ(face.Plane_D, 0);
  EXPECT_EQ(face.Plane_Stamp, 0u);
  Object_Max_Turn_Angle[owner] = 10;   // a turning object uses its matrix: z goes to y
  rotate_face_normal(&face);
  EXPECT_EQ(face.Normal[1], ONE);
  EXPECT_EQ(face.Normal[2], 0);
  face.Nof_Sides = 2;
  rotate_face_normal(&face);
  // A face with two sides has no normal of its own and gets the one facing the camera.
  EXPECT_EQ(face.Normal[2], -ONE);
}

TEST_F(Planes, ReverseAndReset) {
  i32 f = Object_First_Face[owner];
  Face &t = Universe_Face[f];
  t.Nof_Sides = 3;
  for (i32 k = 0; k < 4; ++k) {
    t.Coord[k] = 10 + k;
    t.UV[k][0].Value = (f32)k;
    t.UV[k][1].Value = (f32)-k;
  }
  // Takes an index into Universe_Face, not a pointer. With three sides, corners 0 and 2 change
  // places and the unused slot 3 stays put. Texture values move with their corners.
  reverse_face_vertices(f);
  EXPECT_EQ(t.Coord[0], 12u);
  EXPECT_EQ(t.Coord[1], 11u);
  EXPECT_EQ(t.Coord[2], 10u);
  EXPECT_EQ(t.Coord[3], 13u);
  EXPECT_EQ(t.UV[0][0].Value, 2.0f);
  EXPECT_EQ(t.UV[2][1].Value, 0.0f);
  t.Nof_Sides = 4;
  reverse_face_vertices(f);   // now 12, 11, 10, 13 -> 13, 10, 11, 12
  EXPECT_EQ(t.Coord[0], 13u);
  EXPECT_EQ(t.Coord[1], 10u);
  EXPECT_EQ(t.Coord[2], 11u);
  EXPECT_EQ(t.Coord[3], 12u);

  t.Color = 5;
  // A reset does not mean all zeros: Reduced_Size and Brightness have working defaults. The owner
  // is cleared too, so it has to be set again afterwards.
  init_polygon(&t);
  EXPECT_EQ(t.Reduced_Size, 32);
  EXPECT_EQ(t.Brightness, 256);
  EXPECT_EQ(t.Color, 0);
  EXPECT_EQ(t.Nof_Sides, 0);
  EXPECT_EQ(t.Owner, 0);
}

TEST_F(Planes, FramePlanesCountOnlyWhenAsked) {
  corners({{0, 0, 100}, {100, 0, 100}, {0, 100, 100}});
  Polygon_Frame frame{};
  frame.Owner = static_cast<u16>(owner);
  frame.Nof_Coordinates = 3;
  for (i32 k = 0; k < 3; ++k) frame.Coordinate[k] = face.Coord[k];
  frame.Front_Facing = 0;
  // The counter is global and may hold counts from earlier work, so it starts from zero here.
  Nof_Planes_Computed = 0;
  compute_frame_plane(&frame);
  EXPECT_EQ(Nof_Planes_Computed, 0u);
  EXPECT_EQ(frame.Normal[2], -ONE);
  EXPECT_EQ(frame.Normal_D, 100 << 5);
  EXPECT_EQ(frame.Plane_Stamp, 77u);
  // Same plane as the call above, but this variant also adds one to the counter.
  compute_frame_plane_counted(&frame);
  EXPECT_EQ(Nof_Planes_Computed, 1u);
}

TEST_F(Planes, RotatedFramePlaneLeavesAStaticOwnerToTheCamera) {
  corners({{0, 0, 100}, {100, 0, 100}, {0, 100, 100}});
  Polygon_Frame frame{};
  frame.Owner = static_cast<u16>(owner);
  frame.Nof_Coordinates = 3;
  for (i32 k = 0; k < 3; ++k) frame.Coordinate[k] = face.Coord[k];
  frame.Front_Facing = 1;
  // Plane holds the kept normal of a frame, the part Object_Normal plays in a Face.
  frame.Plane[0] = ONE;
  i32 *m = Object_Steer_Matrix[owner];
  for (i32 k = 0; k < 9; ++k) m[k] = 0;
  m[3] = ONE;
  m[1] = -ONE;
  m[8] = ONE;
  Object_Max_Turn_Angle[owner] = 0;
  rotate_frame_plane(&frame);
  EXPECT_EQ(frame.Normal[0], ONE);   // static: its own matrix is not applied
  EXPECT_EQ(frame.Plane_Stamp, 77u);
  Object_Max_Turn_Angle[owner] = 5;
  rotate_frame_plane(&frame);
  EXPECT_EQ(frame.Normal[1], ONE);
  // A line gets the fallback plane, stamped.
  frame.Nof_Coordinates = 2;
  // Clears the 77 left by the calls above, so the check proves that the fallback writes the stamp
  // itself.
  frame.Plane_Stamp = 0;
  rotate_frame_plane(&frame);
  EXPECT_EQ(frame.Normal[2], -ONE);
  EXPECT_EQ(frame.Plane_Stamp, 77u);
}

}  // namespace
