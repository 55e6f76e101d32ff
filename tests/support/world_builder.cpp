/*
 * Writes small worlds straight into the global object, coordinate and face arrays. A reset comes
 * first, because added objects take their number and their runs from the counters as they stand.
 * Setting corners, linking and shaping a cube then work on objects already added. A cube needs a
 * run of at least 8 coordinates and 6 faces, and the object's position set beforehand, since its
 * corners are laid around that position.
 */
#include "world_builder.h"
#include "core/fixed.h"
#include "game/avoid.h"
#include "game/camera.h"
#include "graphics/draw2d.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

void wb_reset_world() {
  Look_Ahead_Check = 1;   // a test that writes a position unnoted stops here
  // Entries 0, 4 and 8 are the diagonal of the 3 by 3 matrix, which k % 4 == 0 picks out.
  for (i32 k = 0; k < 9; ++k) Identity_Matrix[k] = (k % 4 == 0) ? FIXED_ONE_2_30 : 0;
  for (i32 k = 0; k < 9; ++k) {
    Camera_Matrix[k] = Identity_Matrix[k];
    Camera_Inverse_Matrix[k] = Identity_Matrix[k];
  }
  Camera_X = Camera_Y = Camera_Z = 0;
  // The listener stands at the camera: sounds are heard from the origin,
  // with the identity camera's ears, whatever view a test placed before.
  for (i32 k = 0; k < 3; ++k) View_Position[k] = 0;
  const i32 ears[3][3] = {{-FIXED_ONE_2_30, 0, 0}, {FIXED_ONE_2_30, 0, 0}, {0, 0, -FIXED_ONE_2_30}};
  for (i32 e = 0; e < 3; ++e)
    for (i32 k = 0; k < 3; ++k) Ear_Vector[e][k] = ears[e][k];
  reset_object_world();
  Nof_Waypoint = 0;
  for (i32 o = 0; o < MAX_OBJECTS; ++o) init_object_defaults(o);
  Nof_Universe_Object = 2;
  // A window already chosen is kept; only a null one is replaced.
  if (!Current_Window) Current_Window = &Window_Table[0];
}

i32 wb_add_object(i32 nof_coords, i32 nof_faces, i32 type) {
  i32 o = static_cast<i32>(Nof_Universe_Object++);
  Object_Type_No[o] = type;
  Object_First_Coord[o] = static_cast<i32>(Nof_Universe_Coordinate);
  Object_Nof_Coord[o] = nof_coords;
  Object_First_Face[o] = static_cast<i32>(Nof_Universe_Face);
  Object_Nof_Face[o] = nof_faces;
  // Runs to nof_coords inclusive to cover the entry behind the run: 3 coordinates starting at 10
  // reset 10 to 13.
  for (i32 k = 0; k <= nof_coords; ++k) {
    i32 c = Object_First_Coord[o] + k;
    reset_coordinate(c);
    Universe_Coordinate[c][0] = Local_Coordinate[c][0] = k;
  }
  for (i32 k = 0; k <= nof_faces; ++k) {
    Face &f = Universe_Face[Object_First_Face[o] + k];
    f = Face{};
    f.Brightness = 256;
    f.Reduced_Size = 32;
    f.Owner = static_cast<i16>(o);
    // Without coordinates the modulo below would divide by zero, so such faces get one corner too.
    // With 4 coordinates, face 3 takes corners 3, 0 and 1.
    if (k < nof_faces && nof_coords > 0) {
      f.Nof_Sides = 3;
      for (i32 s = 0; s < 3; ++s)
        f.Coord[s] = static_cast<u32>(Object_First_Coord[o] + (k + s) % nof_coords);
    } else {
      // The colour-average face: one corner, the coordinate behind the run.
      f.Nof_Sides = 1;
      f.Visible_Sides = 1;
      f.Coord[0] = static_cast<u32>(Object_First_Coord[o] + nof_coords);
    }
  }
  Nof_Universe_Coordinate += nof_coords + 1;
  Nof_Universe_Face += nof_faces + 1;
  return o;
}

void wb_set_coord(i32 object, i32 k, i32 x, i32 y, i32 z) {
  i32 c = Object_First_Coord[object] + k;
  Universe_Coordinate[c][0] = Local_Coordinate[c][0] = x;
  Universe_Coordinate[c][1] = Local_Coordinate[c][1] = y;
  Universe_Coordinate[c][2] = Local_Coordinate[c][2] = z;
}

void wb_link(i32 parent, i32 child) {
  Object_Child[parent][Object_Nof_Child[parent]++] = static_cast<i16>(child);
  Object_Parent[child] = static_cast<i16>(parent);
}


void wb_make_cube(i32 o, i32 h) {
  const i32 *p = Object_Position[o];
  // Bits 0, 1 and 2 of c choose the sign on x, y and z: corner 5 lies at +h, -h, +h.
  for (i32 c = 0; c < 8; ++c)
    wb_set_coord(o, c, p[0] + ((c & 1) ? h : -h), p[1] + ((c & 2) ? h : -h), p[2] + ((c & 4) ? h : -h));
  // wb_set_coord() wrote world values into both spaces; taking the position off leaves local
  // corners at plus or minus h.
  for (i32 c = 0; c < 8; ++c)
    for (i32 k = 0; k < 3; ++k) Local_Coordinate[Object_First_Coord[o] + c][k] -= p[k];
  // The corners of a side share one bit, and their order makes the right-handed normal point
  // outwards: 0, 2, 3, 1 is the side at -h on z.
  const u32 quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (i32 q = 0; q < 6; ++q) {
    Face &f = Universe_Face[Object_First_Face[o] + q];
    f.Nof_Sides = 4;
    for (i32 k = 0; k < 4; ++k) f.Coord[k] = static_cast<u32>(Object_First_Coord[o]) + quads[q][k];
    init_face_plane(&f);
    for (i32 a = 0; a < 3; ++a) {
      // Minima sit in 0 to 2 and maxima in 3 to 5; these extremes let the first corner replace
      // both.
      f.Box[a] = INT32_MAX;
      f.Box[3 + a] = INT32_MIN;
      for (i32 k = 0; k < 4; ++k) {
        f.Box[a] = f.Box[a] < Universe_Coordinate[f.Coord[k]][a] ? f.Box[a] : Universe_Coordinate[f.Coord[k]][a];
        f.Box[3 + a] = f.Box[3 + a] > Universe_Coordinate[f.Coord[k]][a] ? f.Box[3 + a] : Universe_Coordinate[f.Coord[k]][a];
      }
    }
  }
  Object_Box_Min_X[o] = p[0] - h;
  Object_Box_Max_X[o] = p[0] + h;
  Object_Box_Min_Y[o] = p[1] - h;
  Object_Box_Max_Y[o] = p[1] + h;
  Object_Box_Min_Z[o] = p[2] - h;
  Object_Box_Max_Z[o] = p[2] + h;
}
