// Depth sorting: objects farthest first, faces of overlapping objects
// sorted together, the face order on equal depths, and the faces a frame
// leaves out.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "support/world_builder.h"
#include "game/gameloop.h"
#include "world/clip.h"
#include "world/frame.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/sort.h"

namespace {

struct Sort : ::testing::Test {
  Selected_Window_Record saved_window;
  void SetUp() override {
    saved_window = Selected_Window;
    Selected_Window.Face_Clip_Rect = {0, 639 << 9, 0, 479 << 9};
    wb_reset_world();
    Nof_Face_Draw = 0;
    Nof_Visible_Object = 0;
  }
  void TearDown() override {
    Selected_Window = saved_window;
    Nof_Face_Draw = 0;
    Nof_Visible_Object = 0;
    wb_reset_world();
  }
  Face faces[8]{};
  // Face k of the test drawn at depths [min_z, max_z].
  void listed(i32 k, i32 min_z, i32 max_z) {
    faces[k].Min_Z = min_z;
    Face_Draw_List[Nof_Face_Draw] = &faces[k];
    Face_Draw_Depth[Nof_Face_Draw] = max_z;
    ++Nof_Face_Draw;
  }
  i32 index_of(i32 n) const {
    for (i32 k = 0; k < Nof_Face_Draw; ++k)
      if (Face_Draw_List[k] == &faces[n]) return k;
    return -1;
  }
};

TEST_F(Sort, OverlappingObjectsShareOneFaceSortAndALoneConvexOneKeepsItsOrder) {
  struct Obj {
    i32 min_z, max_z;
  } ranges[3] = {{100, 200}, {150, 300}, {10, 50}};
  i32 o[3];
  for (i32 k = 0; k < 3; ++k) {
    o[k] = wb_add_object(1, 2);
    Object_Min_View_Z[o[k]] = ranges[k].min_z;
    Object_Max_View_Z[o[k]] = ranges[k].max_z;
    Visible_Object_List[k] = o[k];
  }
  Nof_Visible_Object = 3;
  sort_visible_objects();
  ASSERT_EQ((std::vector<i32>(Visible_Object_List, Visible_Object_List + 3)), (std::vector<i32>{o[1], o[0], o[2]}));
  // blocks in object order: o1's two faces, o0's two, o2's two
  listed(0, 150, 160);   // o1
  listed(1, 290, 300);   // o1
  listed(2, 100, 200);   // o0
  listed(3, 180, 190);   // o0
  listed(4, 10, 20);     // o2, nearer first: kept when convex
  listed(5, 40, 50);     // o2
  Object_First_Draw[o[1]] = 0, Object_Last_Draw[o[1]] = 1;
  Object_First_Draw[o[0]] = 2, Object_Last_Draw[o[0]] = 3;
  Object_First_Draw[o[2]] = 4, Object_Last_Draw[o[2]] = 5;
  Object_Convex[o[2]] = 1;
  sort_object_faces();
  const i32 want[6] = {1, 2, 3, 0, 4, 5};
  for (i32 k = 0; k < 6; ++k) EXPECT_EQ(Face_Draw_List[k], &faces[want[k]]) << k;
  Object_Convex[o[2]] = 0;
  sort_object_faces();
  EXPECT_LT(index_of(5), index_of(4));
}

TEST_F(Sort, EqualLargestDepthsDrawTheLargerSmallestDepthFirst) {
  for (i32 k = 0; k < 6; ++k) listed(k, k * 10, 100);
  sort_faces(0, Nof_Face_Draw - 1);
  for (i32 k = 0; k < 6; ++k) EXPECT_EQ(Face_Draw_List[k], &faces[5 - k]) << k;
}

struct SortFaces : Sort {
  Face *face = nullptr;
  void SetUp() override {
    Sort::SetUp();
    i32 o = wb_add_object(3, 1);
    face = &Universe_Face[Object_First_Face[o]];
    face->Nof_Sides = 3;
    for (i32 k = 0; k < 3; ++k) {
      face->Coord[k] = (u32)(Object_First_Coord[o] + k);
      Coordinate_View_Z[face->Coord[k]] = 100;
    }
  }
  // Corners in pixels; (10,10) (10,30) (30,10) is counter-clockwise on a
  // screen whose y grows downwards: a front face.
  void corners(const i32 (&p)[3][2]) {
    for (i32 k = 0; k < 3; ++k) {
      Coordinate_Screen_X[face->Coord[k]] = p[k][0] << 9;
      Coordinate_Screen_Y[face->Coord[k]] = p[k][1] << 9;
    }
  }
};

TEST_F(SortFaces, BackFacesAreLeftOutUnlessTwoSided) {
  const i32 front[3][2] = {{10, 10}, {10, 30}, {30, 10}}, back[3][2] = {{10, 10}, {30, 10}, {10, 30}};
  corners(front);
  add_face_to_draw_list(face);
  EXPECT_EQ(Nof_Face_Draw, 1);
  EXPECT_EQ(face->Front_Visible, 1);
  EXPECT_EQ(face->Screen_Size, 21u);
  corners(back);
  face->Visible_Sides = 0;
  add_face_to_draw_list(face);
  EXPECT_EQ(Nof_Face_Draw, 1);
  EXPECT_EQ(face->Screen_Size, 0u);
  face->Visible_Sides = 1;
  add_face_to_draw_list(face);
  EXPECT_EQ(Nof_Face_Draw, 2);
  EXPECT_EQ(face->Front_Visible, 0);
}

TEST_F(SortFaces, HugeFacesAreCountedAs32767Pixels) {
  const i32 wide[3][2] = {{-20000, 10}, {-20000, 30}, {20000, 10}};
  corners(wide);
  add_face_to_draw_list(face);
  ASSERT_EQ(Nof_Face_Draw, 1);
  EXPECT_EQ(face->Screen_Size, 32767u);
}

// Far from the camera a face is judged by its corners on the screen, near
// it by its plane: both must give the same side for the same face.
TEST_F(SortFaces, ScreenAndPlaneTestsAgreeOnEachSide) {
  const u32 saved_game = Program_Is_Game;
  Program_Is_Game = 1;
  const i32 view[3][3] = {{0, 0, 100}, {100, 0, 100}, {0, 100, 100}};  // plane normal (0, 0, 1)
  for (bool reversed : {false, true}) {
    for (i32 k = 0; k < 3; ++k) {
      const i32 *v = view[reversed && k > 0 ? 3 - k : k];
      const u32 c = face->Coord[k];
      Coordinate_View_X[c] = v[0];
      Coordinate_View_Y[c] = v[1];
      Coordinate_View_Z[c] = v[2];
      Coordinate_Screen_X[c] = (320 + v[0]) << 9;  // focal length 100
      Coordinate_Screen_Y[c] = (240 - v[1]) << 9;
    }
    face->Min_Z = 100;
    const i32 by_screen = polygon_faces_viewer(face);
    face->Min_Z = 5;
    const i32 by_plane = polygon_faces_viewer(face);
    EXPECT_EQ(by_screen, reversed ? 0 : 1);
    EXPECT_EQ(by_plane, by_screen) << (reversed ? "reversed" : "as given");
  }
  Program_Is_Game = saved_game;
}

TEST_F(SortFaces, PointsNearerThanTheNearPlaneAreLeftOut) {
  const i32 p[3][2] = {{10, 10}, {30, 10}, {10, 30}};
  corners(p);
  Coordinate_View_Z[face->Coord[1]] = 9;
  add_face_as_point(face);
  EXPECT_EQ(Nof_Face_Draw, 0);
  Coordinate_View_Z[face->Coord[1]] = 10;
  add_face_as_point(face);
  ASSERT_EQ(Nof_Face_Draw, 1);
  EXPECT_EQ(face->Screen_Min_X, 10 << 9);
  EXPECT_EQ(face->Screen_Max_Y, 10 << 9);
}

}  // namespace
