// Geometry set-up after loading: placement of static objects, the box, the
// committed runs, the colour-average face, radius and level of detail.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "objload_fixture.h"
#include "world/objects.h"
#include "world/objsetup.h"
#include "world/pools.h"
#include "world/slots.h"

namespace {

using objload_test::ObjectFileTest;
using objload_test::pixel;

class Setup : public ObjectFileTest {
 protected:
  void SetUp() override {
    ObjectFileTest::SetUp();
    // Trigonometric tables from the cosine itself.
    std::vector<i32> quadrant(4096);
    for (i32 i = 0; i < 4096; ++i) quadrant[i] = (i32)std::lround(std::cos(i * 2 * M_PI / 16384) * 1073741824.0);
    std::vector<i16> atan(2049, 0);
    build_trig_tables(quadrant.data(), atan.data());
  }
  // An object in slot o as a reader leaves it: runs at the counters, file
  // coordinates in Universe_Coordinate, nothing committed.
  static void place(i32 o, const std::vector<std::array<i32, 3>> &coords, const std::vector<std::vector<i32>> &faces,
                    u16 color = 0) {
    Object_First_Coord[o] = (i32)Nof_Universe_Coordinate;
    Object_First_Face[o] = (i32)Nof_Universe_Face;
    Object_Nof_Coord[o] = (i32)coords.size();
    Object_Nof_Face[o] = (i32)faces.size();
    for (size_t i = 0; i < coords.size(); ++i)
      for (i32 k = 0; k < 3; ++k) Universe_Coordinate[Object_First_Coord[o] + i][k] = coords[i][k];
    for (size_t i = 0; i < faces.size(); ++i) {
      Face &f = Universe_Face[Object_First_Face[o] + i];
      f = Face{};
      f.Nof_Sides = (u8)faces[i].size();
      for (size_t k = 0; k < faces[i].size(); ++k) f.Coord[k] = (u32)(Object_First_Coord[o] + faces[i][k]);
      f.Color = f.Base_Color = color;
    }
  }
};

TEST_F(Setup, StaticObjectIsScaledTurnedAndPlaced) {
  const std::vector<std::array<i32, 3>> file = {{10, 0, 0}, {0, 0, 5}, {-4, 6, 0}};
  place(2, file, {{0, 1, 2}}, pixel(31, 0, 0));
  for (i32 k = 0; k < 3; ++k) Object_Scale[2][k] = 200;
  Object_Desired_Yaw[2] = 4096;
  Write_Position[2][0] = 1000;
  // In the game the final transform adds no second scale.
  Program_Is_Game = 1;
  u32 c0 = Nof_Universe_Coordinate, f0 = Nof_Universe_Face;
  setup_object_geometry(2, "rock");
  Program_Is_Game = 0;

  i32 m[9];
  build_rotation_matrix(m, 0, 4096, 0);
  i32 lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  std::vector<std::array<i32, 3>> world;
  for (const auto &v : file) {
    for (i32 k = 0; k < 3; ++k) Work_Vector[k] = v[k] * 2;
    rotate_vector(m);
    std::array<i32, 3> w = {Work_Vector[0] + 1000, Work_Vector[1], Work_Vector[2]};
    for (i32 k = 0; k < 3; ++k) lo[k] = std::min(lo[k], w[k]), hi[k] = std::max(hi[k], w[k]);
    world.push_back(w);
  }
  i32 centre[3];
  for (i32 k = 0; k < 3; ++k) centre[k] = (lo[k] + hi[k]) / 2;
  for (size_t i = 0; i < file.size(); ++i)
    for (i32 k = 0; k < 3; ++k) {
      EXPECT_EQ(Universe_Coordinate[c0 + i][k], world[i][k]) << i << " " << k;
      EXPECT_EQ(Local_Coordinate[c0 + i][k], world[i][k] - centre[k]) << i << " " << k;
    }
  EXPECT_EQ(Object_Box_Min_X[2], lo[0]);
  EXPECT_EQ(Object_Box_Max_X[2], hi[0]);
  EXPECT_EQ(Object_Box_Min_Z[2], lo[2]);
  EXPECT_EQ(Object_Box_Max_Y[2], hi[1]);
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_EQ(Object_Position[2][k], centre[k]);
    EXPECT_EQ(Object_Previous_Position[2][k], centre[k]);
  }
  EXPECT_EQ(Object_Yaw[2], 0);
  EXPECT_EQ(Object_Desired_Yaw[2], 0);
  for (i32 k = 0; k < 9; ++k) {
    EXPECT_EQ(Object_Matrix[2][k], Identity_Matrix[k]);
    EXPECT_EQ(Object_Steer_Matrix[2][k], Identity_Matrix[k]);
  }
  EXPECT_EQ(Object_Active[2], 1);

  // Runs committed, then the colour-average face and coordinate behind them.
  EXPECT_EQ(Nof_Universe_Coordinate, c0 + 3 + 1);
  EXPECT_EQ(Nof_Universe_Face, f0 + 1 + 1);
  const Face &average = Universe_Face[f0 + 1];
  EXPECT_EQ(average.Nof_Sides, 1);
  EXPECT_EQ(average.Coord[0], c0 + 3);
  EXPECT_EQ(average.Visible_Sides, 1);
  EXPECT_EQ(average.Owner, 2);
  EXPECT_EQ(average.Color, pixel(31, 0, 0));
  EXPECT_EQ(Universe_Face[f0].Owner, 2);

  i32 r = 1;
  for (size_t i = 0; i < 3; ++i) r = std::max(r, length3(Local_Coordinate[c0 + i][0], Local_Coordinate[c0 + i][1],
                                                          Local_Coordinate[c0 + i][2]));
  EXPECT_EQ(Object_Rayon[2], r);
  EXPECT_EQ(Object_Original_Rayon[2], r);
  i32 e = 1;
  for (i32 a = 0; a < 3; ++a)
    for (i32 b = 0; b < 3; ++b)
      if (a != b)
        e = std::max(e, approx_length3(world[a][0] - world[b][0], world[a][1] - world[b][1], world[a][2] - world[b][2]));
  EXPECT_EQ(Object_Point_Size[2], (i32)(4.0 * r / e + 1.0));
}

// The tools (a world being compiled) scale a fixed object once, as the
// game does: its world coordinates, box and radius are the file's times
// the scale, whatever program runs.
TEST_F(Setup, AFixedScaleIsAppliedOnceInTheToolsAsInTheGame) {
  const std::vector<std::array<i32, 3>> file = {{-100, -100, -100}, {100, 100, 100}, {100, -100, 100}};
  for (u32 game : {1u, 0u}) {
    const i32 o = game == 1 ? 2 : 3;
    place(o, file, {{0, 1, 2}});
    for (i32 k = 0; k < 3; ++k) Object_Scale[o][k] = 2000;
    Write_Position[o][0] = 40000;
    Program_Is_Game = game;
    const u32 c0 = Nof_Universe_Coordinate;
    setup_object_geometry(o, "field");
    Program_Is_Game = 0;
    for (size_t i = 0; i < file.size(); ++i)
      for (i32 k = 0; k < 3; ++k)
        EXPECT_EQ(Universe_Coordinate[c0 + i][k], file[i][k] * 20 + (k == 0 ? 40000 : 0)) << "game " << game;
    EXPECT_EQ(Object_Box_Min_X[o], 40000 - 2000) << "game " << game;
    EXPECT_EQ(Object_Box_Max_Z[o], 2000) << "game " << game;
    EXPECT_EQ(Object_Rayon[o], length3(2000, 2000, 2000)) << "game " << game;
  }
}

TEST_F(Setup, TurningObjectKeepsItsOriginAndPosition) {
  for (u32 game : {0u, 1u}) {
    wb_reset_world();
    Program_Is_Game = game;
    place(2, {{10, -20, 30}, {1, 2, 3}}, {{0, 1}});
    Object_Max_Turn_Angle[2] = 10;
    Object_Desired_Pitch[2] = 1000;
    for (i32 k = 0; k < 3; ++k) Object_Scale[2][k] = 300;
    Write_Position[2][0] = 5;
    Write_Position[2][2] = -7;
    u32 c0 = Nof_Universe_Coordinate;
    setup_object_geometry(2, "ship");
    EXPECT_EQ(Object_Position[2][0], 5);
    EXPECT_EQ(Object_Position[2][2], -7);
    EXPECT_EQ(Object_Pitch[2], 0);
    EXPECT_EQ(Local_Coordinate[c0][0], 30);
    EXPECT_EQ(Local_Coordinate[c0][1], -60);
    EXPECT_EQ(Object_Box_Max_Z[2], 90);
    // The scale is in the local coordinates already: no second one.
    EXPECT_EQ(Universe_Coordinate[c0][0], 5 + 30);
    EXPECT_EQ(Universe_Coordinate[c0][2], -7 + 90);
    EXPECT_EQ(Object_Transformed[2], 1);
  }
  Program_Is_Game = 0;
}

// Objects that are not placed in the world keep their coordinates about
// their own origin, whatever their turn limit: a child that never turns
// and a root with a negative limit alike.
TEST_F(Setup, OnlyObjectsPlacedInTheWorldTakeTheirPositionOff) {
  struct Case { const char *what; i32 turn; bool child; };
  const Case cases[] = {
      {"static root", 0, false},
      {"root with a negative turn limit", -5, false},
      {"child that never turns", 0, true},
      {"turning root", 10, false},
  };
  for (const Case &c : cases) {
    wb_reset_world();
    i32 parent = c.child ? wb_add_object(1, 1) : -1;
    i32 o = (i32)Nof_Universe_Object;
    place(o, {{10, -20, 30}, {-10, 20, -30}}, {{0, 1}});
    Object_Max_Turn_Angle[o] = c.turn;
    if (c.child) Object_Parent[o] = (i16)parent;
    Write_Position[o][0] = 1000;
    Write_Position[o][1] = 400;
    u32 c0 = Nof_Universe_Coordinate;
    setup_object_geometry(o, "part");
    // Placed: the centre of the placed box (1000, 400, 0) is the origin of
    // the local coordinates, which are the file's again.
    EXPECT_EQ(Local_Coordinate[c0][0], 10) << c.what;
    EXPECT_EQ(Local_Coordinate[c0][1], -20) << c.what;
    EXPECT_EQ(Local_Coordinate[c0][2], 30) << c.what;
    EXPECT_EQ(Object_Position[o][0], 1000) << c.what;
    EXPECT_EQ(Object_Rayon[o], length3(10, -20, 30)) << c.what;
  }
}

TEST_F(Setup, PointSizeAndAverageFaceOfSmallCases) {
  // Faces of one corner have no span: E is 1.
  place(2, {{0, 0, 0}, {30, 40, 0}}, {{0}, {1}}, pixel(2, 4, 6));
  for (i32 k = 0; k < 3; ++k) Object_Scale[2][k] = 100;
  Object_Max_Turn_Angle[2] = 1;
  setup_object_geometry(2, "dots");
  EXPECT_EQ(Object_Rayon[2], 50);
  EXPECT_EQ(Object_Point_Size[2], 4 * 50 + 1);

  // No faces: the palette's default foreground.
  Palette_Pixel[14] = pixel(9, 9, 9);
  place(3, {{0, 0, 8}}, {});
  for (i32 k = 0; k < 3; ++k) Object_Scale[3][k] = 100;
  Object_Max_Turn_Angle[3] = 1;
  setup_object_geometry(3, "empty");
  EXPECT_EQ(Universe_Face[Object_First_Face[3]].Color, pixel(9, 9, 9));
  EXPECT_EQ(Object_Point_Size[3], 4 * 8 + 1);
}

TEST_F(Setup, AverageColourAndLimitMessages) {
  place(2, {{0, 0, 0}}, {{0}, {0}}, 0);
  Universe_Face[Object_First_Face[2]].Color = pixel(31, 2, 0);
  Universe_Face[Object_First_Face[2] + 1].Color = pixel(0, 5, 9);
  EXPECT_EQ(average_face_color(2), pixel(15, 3, 4));
  Nof_Universe_Object = 4999;
  setup_object_geometry(2, "many");
  EXPECT_TRUE(logged("OUPS!!! 'many', too many objects..."));
  EXPECT_FALSE(logged("too many coords"));
}

}  // namespace
