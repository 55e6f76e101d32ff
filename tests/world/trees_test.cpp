// Object trees, placement, boxes and gaps, point projection, the square
// grid and the vector helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/update.h"
#include "platform/video.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/trees.h"

namespace {

// Checks object trees, placement, geometry and clipping by calling the world functions and reading
// the global tables they change. The tables outlive a test, so each test begins with
// wb_reset_world, and objects are then made by wb_add_object, which takes a coordinate count and a
// face count and returns the object number. Most set-up writes straight into the tables, which
// also lets a test build states the normal calls would refuse. The square grid tests build on this
// fixture and add one ready-made square.
class Trees : public ::testing::Test {
 protected:
  void SetUp() override { wb_reset_world(); }
};

TEST_F(Trees, AttachKeepsTheWorldOffsetAsTranslate) {
  i32 parent = wb_add_object(1, 1), child = wb_add_object(1, 1);
  const i32 p[3] = {400, 0, 0}, c[3] = {1000, 0, 0};
  set_object_position(parent, p);
  set_object_position(child, c);
  Object_Matrix[parent][0] = 0;   // the parent's orientation plays no part
  // Both flags start at 1 so that the zeros expected below can only come from the attach itself.
  Object_Transformed[child] = Object_Child_Transformed[child] = 1;
  ASSERT_EQ(attach_child_object(parent, child), 1);
  // The offset is child less parent: 1000 - 400 = 600. It moves into the translate, and the
  // child's own position becomes 0.
  EXPECT_EQ(Object_Translate[child][0], 600);
  EXPECT_EQ(Object_Translate[child][1], 0);
  EXPECT_EQ(Object_Position[child][0], 0);
  EXPECT_EQ(Object_Parent[child], parent);
  EXPECT_EQ(Object_Nof_Child[parent], 1);
  EXPECT_EQ(Object_Transformed[child], 0);
  EXPECT_EQ(Object_Child_Transformed[child], 0);
}

TEST_F(Trees, AThirteenthChildIsRefused) {
  i32 parent = wb_add_object(0, 0);
  for (i32 k = 0; k < 12; ++k) ASSERT_EQ(attach_child_object(parent, wb_add_object(0, 0)), 1);
  i32 extra = wb_add_object(0, 0);
  // With all twelve places taken the call returns 0 and changes neither side. The parent link
  // keeps -32768, the value of an object without a parent.
  EXPECT_EQ(attach_child_object(parent, extra), 0);
  EXPECT_EQ(Object_Nof_Child[parent], 12);
  EXPECT_EQ(Object_Parent[extra], -32768);
}

TEST_F(Trees, DetachAndRemoveKeepTheOrder) {
  i32 parent = wb_add_object(0, 0), a = wb_add_object(0, 0), b = wb_add_object(0, 0),
      c = wb_add_object(0, 0);
  for (i32 k : {a, b, c}) attach_child_object(parent, k);
  // Taking out the middle child closes the gap, so {a, b, c} becomes {a, c} and the entries stay
  // packed from index 0.
  EXPECT_EQ(detach_child_object(b), 1);
  ASSERT_EQ(Object_Nof_Child[parent], 2);
  EXPECT_EQ(Object_Child[parent][0], a);
  EXPECT_EQ(Object_Child[parent][1], c);
  EXPECT_EQ(Object_Parent[b], -32768);
  EXPECT_EQ(detach_child_object(parent), 0);   // a root

  // Two children are left, so only indices 0 and 1 name one. Past the table, equal to the count
  // and negative must each be ignored without touching the count.
  remove_child_at(parent, 12);
  remove_child_at(parent, 2);   // equal to the count
  remove_child_at(parent, -1);
  EXPECT_EQ(Object_Nof_Child[parent], 2);
  remove_child_at(parent, 0);
  ASSERT_EQ(Object_Nof_Child[parent], 1);
  EXPECT_EQ(Object_Child[parent][0], c);
  // Only the parent's count is cleared. Code that needs the children to become roots has to reset
  // their parent links as well.
  clear_child_list(parent);
  EXPECT_EQ(Object_Nof_Child[parent], 0);
  EXPECT_EQ(Object_Parent[c], parent);   // the links of the children stay
}

TEST_F(Trees, WholeTreesGoOnAndOff) {
  i32 root = wb_add_object(0, 0), a = wb_add_object(0, 0), a1 = wb_add_object(0, 0),
      other = wb_add_object(0, 0);
  wb_link(root, a);
  wb_link(a, a1);
  activate_object_tree(root);
  EXPECT_EQ(Object_Active[root] + Object_Active[a] + Object_Active[a1], 3);
  EXPECT_EQ(Object_Active[other], 0);
  // Starting from the middle of the tree, the walk goes down only: a and a1 go off while the root
  // above them stays on.
  deactivate_object_tree(a);
  EXPECT_EQ(Object_Active[root], 1);
  EXPECT_EQ(Object_Active[a] + Object_Active[a1], 0);
  // The links now run root, a, a1 and back to root. Without a bound on the walk the next call
  // would not return.
  wb_link(a1, root);   // a damaged tree still ends
  activate_object_tree(root);
  // a1 was switched off above, so a 1 here shows that the bounded walk still reached the bottom of
  // the tree.
  EXPECT_EQ(Object_Active[a1], 1);
}

TEST_F(Trees, CameraAndObjectPlacementSetTheirCopies) {
  const i32 p[3] = {1, -2, 3};
  // One call fills the camera, eye and view copies. Each axis is looked up in a different copy to
  // see that they agree.
  set_camera_position(p);
  EXPECT_EQ(Camera_X, 1);
  EXPECT_EQ(Camera_Y, -2);
  EXPECT_EQ(Camera_Z, 3);
  EXPECT_EQ(Eye_Position[1], -2);
  EXPECT_EQ(View_Position[2], 3);
  i32 o = wb_add_object(0, 0);
  set_object_position(o, p);
  // Placing an object sets the previous position along with the current one, so the two do not
  // differ after a placement.
  EXPECT_EQ(Object_Previous_Position[o][0], 1);
  EXPECT_EQ(Object_Position[o][2], 3);
}

TEST_F(Trees, CoordinateResetAndCopy) {
  // Values other than the reset ones go in first. Entry 500 belongs to no object, since the world
  // is empty here.
  Universe_Coordinate[500][0] = 7;
  Local_Coordinate[500][2] = 8;
  Coordinate_Shade[500][3] = 9;
  reset_coordinate(500);
  EXPECT_EQ(Universe_Coordinate[500][0], 0);
  EXPECT_EQ(Local_Coordinate[500][2], 0);
  for (i32 k = 0; k < 3; ++k) {
    EXPECT_EQ(Coordinate_Light[500][k], 256);
    EXPECT_EQ(Coordinate_Lit_Color[500][k], 256);
    EXPECT_EQ(Coordinate_Shade[500][k], 256);
  }
  Universe_Coordinate[500][1] = 44;
  Coordinate_Lit_Color[500][2] = 300;
  // The destination comes first: 501 receives what 500 holds, colours included.
  copy_coordinate(501, 500);
  EXPECT_EQ(Universe_Coordinate[501][1], 44);
  EXPECT_EQ(Coordinate_Lit_Color[501][2], 300);
}

TEST_F(Trees, BoxesAndGaps) {
  i32 o = wb_add_object(3, 1);
  // The extremes are spread over the points: the lowest x comes from point 0, the lowest y from
  // point 1 and the lowest z from point 2. A box taken from a single point would fail.
  wb_set_coord(o, 0, -5, 10, 3);
  wb_set_coord(o, 1, 7, -2, 3);
  wb_set_coord(o, 2, 0, 4, -9);
  i32 min[3], max[3];
  get_object_bounding_box(o, min, max);
  EXPECT_EQ(min[0], -5);
  EXPECT_EQ(min[1], -2);
  EXPECT_EQ(min[2], -9);
  EXPECT_EQ(max[0], 7);
  EXPECT_EQ(max[1], 10);
  EXPECT_EQ(max[2], 3);
  compute_face_boxes(o);
  const Face &f = Universe_Face[Object_First_Face[o]];
  // Box[0] is the lowest x and Box[4] the highest y, which fits three minima followed by three
  // maxima.
  EXPECT_EQ(f.Box[0], -5);
  EXPECT_EQ(f.Box[4], 10);
  i32 centre[3];
  get_face_bounds(&f, min, centre, max);
  // Both sums used here are even, so the shift loses nothing: 2 >> 1 is 1 and -6 >> 1 is -3.
  EXPECT_EQ(centre[0], 1);     // (-5 + 7) >> 1
  EXPECT_EQ(centre[2], -3);    // (-9 + 3) >> 1

  // The first object has to go, or the nearest-gap checks would measure it too.
  wb_reset_world();
  const i32 far[3] = {0, 0, 0};
  EXPECT_EQ(nearest_object_gap(far), INT_MAX);   // no objects
  i32 a = wb_add_object(0, 0), b = wb_add_object(0, 0);
  const i32 pa[3] = {0, 0, 0}, pb[3] = {1000, 0, 0};
  set_object_position(a, pa);
  set_object_position(b, pb);
  Write_Rayon[a] = 100;
  Write_Rayon[b] = 200;
  // The gap runs from surface to surface: 1000 between the centres, less the radii 100 and 200,
  // leaves 700.
  EXPECT_EQ(object_gap(a, b), 700);
  Write_Rayon[b] = 950;
  // The spheres now overlap, 1000 - 100 - 950 = -50, and the result is held at 0 instead of going
  // negative.
  EXPECT_EQ(object_gap(a, b), 0);
  const i32 q[3] = {0, 0, 300};
  // The expected 200 comes from the object with the nearest centre. In a straight line b's centre
  // is about 1044 away, so its surface is only some 94 away, yet a with its centre at 300 decides.
  EXPECT_EQ(nearest_object_gap(q), 200);   // 300 from a, less its radius
}

TEST_F(Trees, FindByNameCountsMatchesInObjectOrder) {
  i32 a = wb_add_object(0, 0), b = wb_add_object(0, 0), c = wb_add_object(0, 0);
  std::strcpy(Object_Name[a], "Probe");
  std::strcpy(Object_Name[b], "OTHER");
  std::strcpy(Object_Name[c], "PROBE");
  // Case is ignored, and the second argument counts matches from 1. The name of b does not match,
  // so c is the second match although it is the third object.
  EXPECT_EQ(find_any_object_by_name("probe", 1), a);
  EXPECT_EQ(find_any_object_by_name("probe", 2), c);
  EXPECT_EQ(find_any_object_by_name("probe", 3), -1);
  EXPECT_EQ(find_any_object_by_name("probe", 0), -1);
  // The object count is 5 here, because numbers 0 and 1 come before the three objects. Asking for
  // a fifth match finds nothing.
  EXPECT_EQ(find_any_object_by_name("probe", (i32)Nof_Universe_Object), -1);
}

TEST_F(Trees, ProjectPointNeedsTenUnitsOfDepth) {
  // The projection takes its centre from the current window, so the window has to be chosen and
  // filled in before the first call.
  Current_Window = &Window_Table[0];
  Window_Table[0].Center_X = 320;
  Window_Table[0].Center_Y = 240;
  Projection_Scale = 400;
  Horizontal_Stretch_Shift = 2;
  i32 x = -1, y = -1;
  const i32 near[3] = {0, 0, 9};
  EXPECT_EQ(project_point(near, &x, &y), 0);
  // A refused point leaves the outputs as they were, so a caller must look at the result before
  // using x and y.
  EXPECT_EQ(x, -1);
  const i32 at[3] = {0, 0, 10};
  EXPECT_EQ(project_point(at, &x, &y), 1);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  // x widened by a quarter: 125 * 400 / 100 right of centre, 50 * 400 / 100 up.
  const i32 p[3] = {100, 50, 100};
  EXPECT_EQ(project_point(p, &x, &y), 1);
  EXPECT_EQ(x, 320 + 500);
  EXPECT_EQ(y, 240 - 200);
  // The camera's place is taken off first.
  const i32 camera[3] = {0, 0, -50};
  set_camera_position(camera);
  const i32 q[3] = {0, 0, -45};
  // The depth is -45 - (-50) = 5, which is still under ten.
  EXPECT_EQ(project_point(q, &x, &y), 0);
}

// A square face (0,0), (100,0), (100,100), (0,100) with u, v at its corners.
struct Grid : Trees {
  // The object that owns the square, and the number of its single face in Universe_Face. That face
  // is the template for the grid.
  i32 o, face;
  void SetUp() override {
    // The base has to run first, because its world reset would drop an object made before it.
    Trees::SetUp();
    o = wb_add_object(4, 1);
    const i32 corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    const f32 uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    face = Object_First_Face[o];
    Face &f = Universe_Face[face];
    f.Nof_Sides = 4;
    f.Color = 0x1234;
    for (i32 k = 0; k < 4; ++k) {
      wb_set_coord(o, k, corners[k][0], corners[k][1], 0);
      // Face corners hold numbers in the whole coordinate pool, not numbers within the object, so
      // the object's first coordinate is added.
      f.Coord[k] = Object_First_Coord[o] + k;
      f.UV[k][0].Value = uv[k][0];
      f.UV[k][1].Value = uv[k][1];
    }
  }
};

TEST_F(Grid, TwoByTwoAddsNinePointsAndFourFaces) {
  i32 base = Object_First_Coord[o] + 4;
  create_square_grid(o, face, 2);
  // n cells a side need (n + 1) * (n + 1) points and n * n faces: 9 and 4 for n = 2, on top of the
  // four corners and the template.
  EXPECT_EQ(Object_Nof_Coord[o], 4 + 9);
  EXPECT_EQ(Object_Nof_Face[o], 1 + 4);
  // Row i runs from C3 towards C0: point (i, j) lies at (50 j, 100 - 50 i).
  for (i32 i = 0; i <= 2; ++i)
    for (i32 j = 0; j <= 2; ++j) {
      // Each row holds three points, so point (1, 2) is base + 5 and lies at (100, 50).
      i32 c = base + i * 3 + j;
      EXPECT_EQ(Universe_Coordinate[c][0], 50 * j) << i << "," << j;
      EXPECT_EQ(Universe_Coordinate[c][1], 100 - 50 * i) << i << "," << j;
      EXPECT_EQ(Coordinate_Light[c][0], 256);
    }
  // The cells follow the template row by row, so cell (i, j) is face + 1 + 2 i + j.
  const Face &cell = Universe_Face[face + 1 + 3];   // cell (1, 1)
  EXPECT_EQ(cell.Nof_Sides, 4);
  EXPECT_EQ(cell.Color, 0x1234);
  // The corners are (50, 50), (50, 0), (100, 0) and (100, 50). They turn the same way round as the
  // template's, so the cell faces the same side.
  EXPECT_EQ(cell.Coord[0], (u32)(base + 1 * 3 + 1));
  EXPECT_EQ(cell.Coord[1], (u32)(base + 2 * 3 + 1));
  EXPECT_EQ(cell.Coord[2], (u32)(base + 2 * 3 + 2));
  EXPECT_EQ(cell.Coord[3], (u32)(base + 1 * 3 + 2));
  // Texture coordinates (s, 1 - t) of those points.
  EXPECT_FLOAT_EQ(cell.UV[0][0].Value, 0.5f);
  EXPECT_FLOAT_EQ(cell.UV[0][1].Value, 0.5f);
  // Corner 2 is point (2, 2) at (100, 0), where the template itself has u = 1 and v = 0.
  EXPECT_FLOAT_EQ(cell.UV[2][0].Value, 1.0f);
  EXPECT_FLOAT_EQ(cell.UV[2][1].Value, 0.0f);
  EXPECT_EQ(Universe_Face[face].Nof_Sides, 4);   // the template stays
}

TEST_F(Grid, ZeroCellsAddOnePointAtTheFourthCorner) {
  i32 base = Object_First_Coord[o] + 4;
  create_square_grid(o, face, 0);
  // Zero cells still give (0 + 1) * (0 + 1) = 1 point but no face. It is point (0, 0), which lies
  // on C3.
  EXPECT_EQ(Object_Nof_Coord[o], 5);
  EXPECT_EQ(Object_Nof_Face[o], 1);
  EXPECT_EQ(Universe_Coordinate[base][0], 0);
  EXPECT_EQ(Universe_Coordinate[base][1], 100);
}

TEST_F(Grid, TooManyCellsAreHeldToFiftyAndOtherShapesRefused) {
  create_square_grid(o, face, 60);
  // The count 60 is cut to 50, giving 51 * 51 = 2601 points and 2500 faces.
  EXPECT_EQ(Object_Nof_Coord[o], 4 + 51 * 51);
  EXPECT_EQ(Object_Nof_Face[o], 1 + 50 * 50);

  // A face with three sides cannot be a template. The count is noted first because it already
  // includes the grid just made.
  Universe_Face[face].Nof_Sides = 3;
  i32 coords = Object_Nof_Coord[o];
  create_square_grid(o, face, 2);
  EXPECT_EQ(Object_Nof_Coord[o], coords);
}

TEST_F(Grid, StopsAtTheEndOfThePool) {
  // The same square at the very end of the coordinate pool.
  i32 first = MAX_COORDINATES - 7;
  for (i32 k = 0; k < 4; ++k) {
    for (i32 a = 0; a < 3; ++a) Universe_Coordinate[first + k][a] = Universe_Coordinate[Object_First_Coord[o] + k][a];
    Universe_Face[face].Coord[k] = first + k;
  }
  // This has to follow the loop, which still reads the old corners through Object_First_Coord. The
  // corners now fill 48,993..48,996.
  Object_First_Coord[o] = first;
  create_square_grid(o, face, 2);
  EXPECT_EQ(Object_Nof_Coord[o], 4 + 3);   // entries 48,997..48,999
  // Only row 0 of the nine points fits, and a cell also needs points from row 1, so no face may be
  // added.
  EXPECT_EQ(Object_Nof_Face[o], 1);
}

TEST_F(Trees, VectorHelpers) {
  const i32 c[3] = {0, 0, 0}, a[3] = {0, 5, -1}, b[3] = {3, 1, -7}, d[3] = {-1, 1, -7};
  // The signs are taken relative to c, the third argument. a gives (0, +, -) and b gives (+, +,
  // -), which match only if 0 is on the positive side.
  EXPECT_EQ(in_same_octant(a, b, c), 1);   // 0 counts as positive
  EXPECT_EQ(in_same_octant(d, b, c), 0);

  const i32 p0[3] = {10, 20, 30}, p1[3] = {10, 60, 130};
  i32 point[3] = {999, 999, 80};
  // point[2] is input: the z at which to cut the line. z = 80 is halfway from 30 to 130, so y is
  // 20 + 40 / 2 = 40.
  line_point_at_coordinate(point, 2, p0, p1);
  EXPECT_EQ(point[0], 10);
  EXPECT_EQ(point[1], 40);
  i32 flat[3] = {0, 0, 0};
  // Solving for x would divide by a difference of 0. The other two values are then taken from p0,
  // whatever x was asked for.
  line_point_at_coordinate(flat, 0, p0, p1);   // the line never changes x
  EXPECT_EQ(flat[1], 20);
  EXPECT_EQ(flat[2], 30);

  i32 r[3];
  const i32 to[3] = {10, 60, 30};
  point_towards(r, 20, p0, to);
  EXPECT_EQ(r[0], 10);
  // The points are 40 apart along y, so 20 units reach y = 40. One unit is allowed for rounding.
  EXPECT_NEAR(r[1], 40, 1);
  point_towards(r, 20, p0, p0);   // no direction: stays
  EXPECT_EQ(r[1], 20);

  i32 v;
  interpolate_value(&v, 100, 0.25, 200);
  EXPECT_EQ(v, 125);
  interpolate_value(&v, 0, 0.5, -3);
  // Half of -3 is -1.5, which is cut to -1. Rounding down would give -2.
  EXPECT_EQ(v, -1);   // toward zero
  i32 m[3];
  interpolate_point3(m, p0, 0.5, p1);
  EXPECT_EQ(m[2], 80);
  // A difference equal to the tolerance still counts as equal. 1.5 - 1.0 is exact in binary, so
  // the check does not hang on rounding.
  EXPECT_EQ(nearly_equal(1.0, 1.5, 0.5), 1);
  EXPECT_EQ(nearly_equal(1.0, 1.6, 0.5), 0);
}

TEST_F(Trees, RandomLightIsClampedAndMarksTheObject) {
  i32 o = wb_add_object(2, 0);
  i32 c = Object_First_Coord[o];
  Coordinate_Light[c][0] = 500;
  Coordinate_Light[c + 1][0] = 10;
  Object_Static_Update[o] = 3;
  // One value is drawn for each coordinate and added to all three channels: 500 + 50 is held at
  // 511, 256 + 50 = 306, 10 - 30 is held at 0 and 256 - 30 = 226.
  script_random_values({50, -30});
  randomize_object_light(o, 50);
  // The script is global, so it is cleared before the checks to keep it out of later draws.
  clear_random_script();
  EXPECT_EQ(Coordinate_Light[c][0], 511);
  EXPECT_EQ(Coordinate_Light[c][1], 306);
  EXPECT_EQ(Coordinate_Light[c + 1][0], 0);
  EXPECT_EQ(Coordinate_Light[c + 1][2], 226);
  EXPECT_EQ(Coordinate_Light[c + 2][0], 256);   // the colour-average coordinate is not the run's
  EXPECT_EQ(Object_Static_Update[o], 0);
}

TEST_F(Trees, LineInsideTheWindowIsKept) {
  Current_Window = &Window_Table[1];
  Window_Table[1].Left = 10;
  Window_Table[1].Right = 100;
  Window_Table[1].Top = 20;
  Window_Table[1].Bottom = 80;
  // Both ends lie exactly on window edges, so this also shows that all four edges count as inside.
  i32 x1 = 10, y1 = 80, x2 = 100, y2 = 20;
  EXPECT_EQ(clip_line_to_window(1, &x1, &y1, &x2, &y2), 1);
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y2, 20);
}

TEST_F(Trees, LineLeavingTheWindowIsCutByThePolygonClipper) {
  Current_Window = &Window_Table[1];
  Window_Table[1].Left = 10;
  Window_Table[1].Right = 100;
  Window_Table[1].Top = 20;
  Window_Table[1].Bottom = 80;
  // The polygon clipper works in screen units with 9 fraction bits, so 100 becomes 51200. This
  // rectangle has to describe the same window as the whole-pixel bounds above.
  Selected_Window.Face_Clip_Rect = {10 << 9, 100 << 9, 20 << 9, 80 << 9};
  struct Case { i32 x1, y1, x2, y2, visible, rx1, ry1, rx2, ry2; };
  const Case cases[] = {
      // One end outside: the cut end first, then the end that was inside.
      {50, 50, 150, 50, 1, 100, 50, 50, 50},
      {50, 50, 50, 0, 1, 50, 20, 50, 50},
      // Wholly outside: nothing, the ends unchanged.
      {0, 50, 5, 50, 0, 0, 50, 5, 50},
      // Both ends outside: the clipper gives four corners, which is not a line.
      {0, 50, 150, 50, 0, 0, 50, 150, 50},
  };
  for (const Case &c : cases) {
    // The call writes the cut ends back through its pointers, so each case works on copies.
    i32 x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(clip_line_to_window(1, &x1, &y1, &x2, &y2), c.visible) << c.x1 << "," << c.y1;
    EXPECT_EQ(x1, c.rx1) << c.x1 << "," << c.y1;
    EXPECT_EQ(y1, c.ry1) << c.x1 << "," << c.y1;
    EXPECT_EQ(x2, c.rx2) << c.x1 << "," << c.y1;
    EXPECT_EQ(y2, c.ry2) << c.x1 << "," << c.y1;
  }
}

}  // namespace
