/*
 * Keeps the parent and child links of the object pools, places objects and the camera, and
 * measures, projects and extends runs of coordinates. Most functions work directly on the shared
 * pool arrays by index and return early or clip the run when an index falls outside a pool. Box
 * and grid functions read Universe_Coordinate, so an object's world coordinates must be up to date
 * before they are called. Point projection and line clipping also use shared scratch state,
 * Work_Vector and Image_Frame, whose earlier contents are lost.
 */
#include "world/trees.h"
#include <cmath>
#include <cstring>
#include <strings.h>
#include "core/angles.h"
#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "platform/video.h"
#include "world/objects.h"
#include "world/clip.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/walks.h"

i32 Camera_X, Camera_Y, Camera_Z;
i32 Eye_Position[3];
i32 View_Position[3];
i32 Camera_Matrix[9];
i32 Camera_Inverse_Matrix[9];

namespace {

// Tests the pool's capacity only; an index past Nof_Universe_Object still passes.
bool valid_object(i32 o) { return o >= 0 && o < MAX_OBJECTS; }
// Takes 64 bits so that a sum such as run start plus offset reaches the test without wrapping.
bool valid_coordinate(i64 c) { return c >= 0 && c < MAX_COORDINATES; }

// Subtracts through unsigned so that an overflow wraps around instead of being undefined.
i32 wrap_difference(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

// Both limits are tested before the cast, because converting an out-of-range double to an integer
// is undefined. NaN fails the comparison with itself and gives 0; -2.7 gives -2.
i32 saturate(f64 v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 0x7fffffff;
  if (v <= -2147483648.0) return static_cast<i32>(-2147483647 - 1);
  return static_cast<i32>(v);   // toward zero
}

i32 clamp_i64(i64 v) {
  if (v > 0x7fffffff) return 0x7fffffff;
  if (v < -0x7fffffffLL - 1) return static_cast<i32>(-2147483647 - 1);
  return static_cast<i32>(v);
}

// The entries [first, first + count) of an object's run that lie in a
// pool of capacity entries.
void run_bounds(i64 first, i64 count, i64 capacity, i64 *from, i64 *to) {
  *from = first < 0 ? 0 : first;
  // The end is counted from the unclipped start, so cutting the front does not shift the run:
  // first -2 with count 5 gives 0 to 3. A run that starts past the pool gives from above to, and
  // the callers' loops then do nothing.
  i64 end = first + (count < 0 ? 0 : count);
  *to = end > capacity ? capacity : end;
}

// Sets the object first, then its children, depth first. The visit count is shared by the whole
// recursion, so a loop in the child links ends after MAX_TREE_VISITS calls. An object reached
// twice costs two visits, and whatever is not reached keeps its old state.
void set_tree_active(i32 object, u8 value, i32 *visits) {
  if (!valid_object(object) || *visits >= MAX_TREE_VISITS) return;
  ++*visits;
  Object_Active[object] = value;
  i32 n = Object_Nof_Child[object] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[object];
  for (i32 k = 0; k < n; ++k) set_tree_active(Object_Child[object][k], value, visits);
}

}  // namespace

// Adds the link on both sides and returns 1, or returns 0 with nothing changed when an index is
// bad or the list is full. Only the new parent's list is edited, so a child that already has a
// parent must be detached first.
i32 attach_child_object(i32 parent, i32 child) {
  if (!valid_object(parent) || !valid_object(child)) return 0;
  if (Object_Nof_Child[parent] >= MAX_CHILDREN) return 0;
  Object_Child[parent][Object_Nof_Child[parent]++] = static_cast<i16>(child);
  Object_Parent[child] = static_cast<i16>(parent);
  // The child's place becomes an offset from the parent along the world axes: child at 1000 and
  // parent at 400 gives 600.
  for (i32 k = 0; k < 3; ++k) {
    Object_Translate[child][k] = wrap_difference(Object_Position[child][k], Object_Position[parent][k]);
    Write_Position[child][k] = 0;
  }
  Object_Transformed[child] = 0;
  Object_Child_Transformed[child] = 0;
  return 1;
}

// Returns 1 only if the child was found in its parent's list. A 0 does not mean that nothing
// changed: the child's own link is cut before the list is searched, so it becomes a root even when
// the parent number is bad or the list lacks it.
i32 detach_child_object(i32 child) {
  if (!valid_object(child)) return 0;
  i32 parent = Object_Parent[child];
  if (parent == ROOT_PARENT) return 0;
  Object_Parent[child] = ROOT_PARENT;
  if (!valid_object(parent)) return 0;
  i32 n = Object_Nof_Child[parent] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[parent];
  for (i32 k = 0; k < n; ++k) {
    if (Object_Child[parent][k] == child) {
      remove_child_at(parent, k);
      return 1;
    }
  }
  return 0;
}

// Moves the later entries down one place, so the children keep their order: 5, 8, 9 without index
// 1 becomes 5, 9. The removed child's Object_Parent is left alone; detach_child_object resets it
// before calling here.
void remove_child_at(i32 parent, i32 index) {
  if (!valid_object(parent)) return;
  if (index < 0 || index > MAX_CHILDREN - 1 || index >= Object_Nof_Child[parent]) return;
  i32 n = Object_Nof_Child[parent] > MAX_CHILDREN ? MAX_CHILDREN : Object_Nof_Child[parent];
  for (i32 k = index; k + 1 < n; ++k) Object_Child[parent][k] = Object_Child[parent][k + 1];
  Object_Nof_Child[parent] = static_cast<u8>(n - 1);
}

// Empties the list by its count alone; the former children still name this object as their parent.
void clear_child_list(i32 object) {
  if (valid_object(object)) Object_Nof_Child[object] = 0;
}

void activate_object_tree(i32 object) {
  i32 visits = 0;
  set_tree_active(object, 1, &visits);
}

void deactivate_object_tree(i32 object) {
  i32 visits = 0;
  set_tree_active(object, 0, &visits);
}

// Gives the written and the previous position the same point, so no movement lies between them.
// Object_Position, which the gap functions read, is not changed here.
void set_object_position(i32 object, const i32 *point) {
  if (!valid_object(object)) return;
  for (i32 k = 0; k < 3; ++k) {
    Write_Position[object][k] = point[k];
    Object_Previous_Position[object][k] = point[k];
  }
}

// Change the camera's place through this function so that the three copies agree; project_point
// reads only Camera_X, Camera_Y and Camera_Z.
void set_camera_position(const i32 *point) {
  Camera_X = point[0];
  Camera_Y = point[1];
  Camera_Z = point[2];
  for (i32 k = 0; k < 3; ++k) {
    Eye_Position[k] = point[k];
    View_Position[k] = point[k];
  }
}

void reset_coordinate(i32 c) {
  if (!valid_coordinate(c)) return;
  for (i32 k = 0; k < 3; ++k) {
    Local_Coordinate[c][k] = 0;
    Universe_Coordinate[c][k] = 0;
    Coordinate_Light[c][k] = 256;
    Coordinate_Lit_Color[c][k] = 256;
    Coordinate_Shade[c][k] = 256;
  }
}

// Copies position, light and shade, including the fourth shade entry. View and screen coordinates
// are not copied.
void copy_coordinate(i32 d, i32 s) {
  if (!valid_coordinate(d) || !valid_coordinate(s)) return;
  for (i32 k = 0; k < 3; ++k) {
    Local_Coordinate[d][k] = Local_Coordinate[s][k];
    Universe_Coordinate[d][k] = Universe_Coordinate[s][k];
    Coordinate_Light[d][k] = Coordinate_Light[s][k];
    Coordinate_Lit_Color[d][k] = Coordinate_Lit_Color[s][k];
  }
  for (i32 k = 0; k < 4; ++k) Coordinate_Shade[d][k] = Coordinate_Shade[s][k];
}

// With a bad object or an empty run the box stays inverted, min above max, which a caller can test
// for.
void get_object_bounding_box(i32 object, i32 *min, i32 *max) {
  for (i32 k = 0; k < 3; ++k) {
    min[k] = 0x7fffffff;
    max[k] = -0x7fffffff;
  }
  if (!valid_object(object)) return;
  i64 from, to;
  run_bounds(Object_First_Coord[object], Object_Nof_Coord[object], MAX_COORDINATES, &from, &to);
  for (i64 c = from; c < to; ++c)
    for (i32 k = 0; k < 3; ++k) {
      if (Universe_Coordinate[c][k] < min[k]) min[k] = Universe_Coordinate[c][k];
      if (Universe_Coordinate[c][k] > max[k]) max[k] = Universe_Coordinate[c][k];
    }
}

// Looks at no more than four corners and skips those outside the pool. If none is usable, min and
// max stay inverted and the centre comes out as 0.
void get_face_bounds(const Face *face, i32 *min, i32 *centre, i32 *max) {
  for (i32 k = 0; k < 3; ++k) {
    min[k] = 0x7fffffff;
    max[k] = -0x7fffffff;
  }
  i32 sides = face->Nof_Sides > 4 ? 4 : face->Nof_Sides;
  for (i32 s = 0; s < sides; ++s) {
    u32 c = face->Coord[s];
    if (c >= MAX_COORDINATES) continue;
    for (i32 k = 0; k < 3; ++k) {
      if (Universe_Coordinate[c][k] < min[k]) min[k] = Universe_Coordinate[c][k];
      if (Universe_Coordinate[c][k] > max[k]) max[k] = Universe_Coordinate[c][k];
    }
  }
  // The centre may be null. The sum is taken in 64 bits because two large coordinates would
  // overflow 32, and the shift rounds down: -3 and 0 give -2.
  if (centre)
    for (i32 k = 0; k < 3; ++k) centre[k] = static_cast<i32>(((i64)min[k] + max[k]) >> 1);
}

void compute_face_boxes(i32 object) {
  if (!valid_object(object)) return;
  i64 from, to;
  run_bounds(Object_First_Face[object], Object_Nof_Face[object], MAX_FACES, &from, &to);
  for (i64 f = from; f < to; ++f) {
    Face &face = Universe_Face[f];
    // Box holds the three minimums first and the three maximums after them.
    get_face_bounds(&face, &face.Box[0], nullptr, &face.Box[3]);
  }
}

// Approximate distance between the centres less both radii: 1000 apart with radii 300 and 200
// leaves 500. Overlapping objects give 0, and so does a bad index.
i32 object_gap(i32 a, i32 b) {
  if (!valid_object(a) || !valid_object(b)) return 0;
  i32 d = approx_length3(sat_sub(Object_Position[a][0], Object_Position[b][0]),
                         sat_sub(Object_Position[a][1], Object_Position[b][1]),
                         sat_sub(Object_Position[a][2], Object_Position[b][2]));
  i64 gap = (i64)d - Object_Rayon[a] - Object_Rayon[b];
  return gap < 0 ? 0 : clamp_i64(gap);
}

// Starts at object 2 and does not look at Object_Active, so inactive objects count as well. With
// no object to measure the result is 0x7fffffff.
i32 nearest_object_gap(const i32 *point) {
  i32 best = 0x7fffffff;
  u32 end = Nof_Universe_Object > MAX_OBJECTS ? MAX_OBJECTS : Nof_Universe_Object;
  for (u32 o = 2; o < end; ++o) {
    i32 d = approx_length3(sat_sub(point[0], Object_Position[o][0]),
                           sat_sub(point[1], Object_Position[o][1]),
                           sat_sub(point[2], Object_Position[o][2]));
    i64 gap = (i64)d - Object_Rayon[o];
    i32 g = gap < 0 ? 0 : clamp_i64(gap);
    if (g < best) best = g;
  }
  return best;
}

// Finds the n-th match, counted from 1 and ignoring case, among objects from 2 up, active or not.
// With matches at 4 and 9 and n = 2, object 4 lowers n to 1 and 9 is returned.
i32 find_any_object_by_name(const char *name, i32 n) {
  if (n <= 0 || (i64)n >= (i64)Nof_Universe_Object) return -1;
  u32 end = Nof_Universe_Object > MAX_OBJECTS ? MAX_OBJECTS : Nof_Universe_Object;
  for (u32 o = 2; o < end; ++o) {
    if (strncasecmp(Object_Name[o], name, OBJECT_NAME_SIZE) != 0) continue;
    if (n == 1) return static_cast<i32>(o);
    --n;
  }
  return -1;
}

i32 project_point(const i32 *point, i32 *screen_x, i32 *screen_y) {
  // rotate_vector works on Work_Vector in place, so the camera-relative point is loaded before the
  // call and the view coordinates are read from it afterwards.
  Work_Vector[0] = sat_sub(point[0], Camera_X);
  Work_Vector[1] = sat_sub(point[1], Camera_Y);
  Work_Vector[2] = sat_sub(point[2], Camera_Z);
  rotate_vector(Camera_Matrix);
  i32 z = Work_Vector[2];
  // Points behind the eye or closer than 10 are refused before the perspective division, and the
  // screen outputs keep their old values.
  if (z < 10) return 0;
  // Widens x by a fraction of itself: with a shift of 2, 100 becomes 125.
  i32 x = sat_add(Work_Vector[0], Work_Vector[0] >> Horizontal_Stretch_Shift);
  *screen_x = Current_Window->Center_X + project_coordinate(x, z);
  *screen_y = Current_Window->Center_Y - project_coordinate(Work_Vector[1], z);
  return 1;
}

// Pitch is measured against the distance in the x-z plane, so it does not depend on the heading.
void get_vector_angles(const i32 *from, const i32 *to, i32 *pitch, i32 *heading) {
  i32 dx = sat_sub(to[0], from[0]);
  i32 dy = sat_sub(to[1], from[1]);
  i32 dz = sat_sub(to[2], from[2]);
  *heading = angle_of_vector(-dx, dz);
  *pitch = angle_of_vector(-dy, approx_distance_2d(dx, dz));
}

// A value equal to the centre counts as the positive side: around 0, the values 0 and 5 agree but
// -1 and 0 do not.
i32 in_same_octant(const i32 *a, const i32 *b, const i32 *centre) {
  for (i32 k = 0; k < 3; ++k) {
    bool a_negative = (i64)a[k] - centre[k] < 0;
    bool b_negative = (i64)b[k] - centre[k] < 0;
    if (a_negative != b_negative) return 0;
  }
  return 1;
}

// Walks the given distance from one point along the direction to the other, without stopping at
// the target; a negative distance goes the other way. The direction is taken before anything is
// written, so the result may share storage with either point.
void point_towards(i32 *result, i32 distance, const i32 *from, const i32 *to) {
  f32 d[3];
  for (i32 k = 0; k < 3; ++k) d[k] = static_cast<f32>((i64)to[k] - from[k]);
  if (d[0] == 0 && d[1] == 0 && d[2] == 0) {
    // No direction to go in.
    for (i32 k = 0; k < 3; ++k) result[k] = from[k];
    return;
  }
  f32 unit[3];
  normalize_vector(unit, d[0], d[1], d[2]);
  for (i32 k = 0; k < 3; ++k) result[k] = saturate((f64)from[k] + (f64)distance * unit[k]);
}

// On entry point[axis] holds the known coordinate; the other two are filled in from the line. For
// a line from 0,0,0 to 10,20,40 with axis 0 and point[0] = 5, the slopes 2 and 4 give 10 and 20.
// The point may lie beyond either end.
void line_point_at_coordinate(i32 *point, i32 axis, const i32 *p0, const i32 *p1) {
  if (axis < 0) axis = 0;
  if (axis > 2) axis = 2;
  i64 span = (i64)p1[axis] - p0[axis];
  for (i32 k = 0; k < 3; ++k) {
    if (k == axis) continue;
    if (span != 0) {
      f32 f = static_cast<f32>((i64)p1[k] - p0[k]) / static_cast<f32>(span);
      point[k] = saturate((f64)p0[k] + (f64)((i64)point[axis] - p0[axis]) * f);
    } else {
      // The line does not move along this axis, so there is no slope and the first end is used.
      point[k] = p0[k];
    }
  }
}

// Goes from a at t = 0 towards b at t = 1, and beyond for other t. From 100 to 200 at 0.25 gives
// 125. The difference must fit in 32 signed bits, otherwise it wraps and changes sign.
void interpolate_value(i32 *result, i32 a, f64 t, i32 b) {
  *result = saturate((f64)a + (f64)wrap_difference(b, a) * t);
}

void interpolate_point3(i32 *result, const i32 *a, f64 t, const i32 *b) {
  for (i32 k = 0; k < 3; ++k) interpolate_value(&result[k], a[k], t, b[k]);
}

void interpolate_point2(i32 *result, const i32 *a, f64 t, const i32 *b) {
  for (i32 k = 0; k < 2; ++k) interpolate_value(&result[k], a[k], t, b[k]);
}

i32 nearly_equal(f64 a, f64 b, f64 tolerance) { return std::fabs(a - b) <= tolerance ? 1 : 0; }

// Splits a four-sided face into n by n cells, appending (n + 1) squared points and n squared faces
// to the object's runs; n = 2 adds 9 points and 4 faces. The pool entries behind both runs must be
// free, as they are overwritten. When room runs out, what was already counted stays in the object.
void create_square_grid(i32 object, i32 face, i32 n) {
  if (!valid_object(object) || face < 0 || face >= MAX_FACES) return;
  const Face &tmpl = Universe_Face[face];
  if (tmpl.Nof_Sides != 4) {
    status_error_message("Cannot create a square grid on a polygone with %ld sides",
                         (long)tmpl.Nof_Sides);
    return;
  }
  // The texture grid holds 51 x 51 points.
  if (n > MAX_GRID_CELLS) n = MAX_GRID_CELLS;
  if (n < 0) n = 0;
  // Static to keep about 41 KB off the stack, so two calls must not run at once.
  static f64 grid_uv[MAX_GRID_CELLS + 1][MAX_GRID_CELLS + 1][2];
  // Corners are copied out first because the new points go into the same pool.
  f64 c[4][3], uv[4][2];
  for (i32 k = 0; k < 4; ++k) {
    u32 v = tmpl.Coord[k] < MAX_COORDINATES ? tmpl.Coord[k] : 0;
    for (i32 a = 0; a < 3; ++a) c[k][a] = Universe_Coordinate[v][a];
    uv[k][0] = tmpl.UV[k][0].Value;
    uv[k][1] = tmpl.UV[k][1].Value;
  }
  i64 base = (i64)Object_First_Coord[object] + Object_Nof_Coord[object];
  for (i32 i = 0; i <= n; ++i) {
    f64 t = n == 0 ? 0.0 : (f64)i / n;
    f64 a[3], b[3];
    for (i32 k = 0; k < 3; ++k) {
      // Row i runs from a point on the edge between corners 3 and 0 to one on the edge between
      // corners 2 and 1. These end points are cut to whole units before the row is divided.
      a[k] = std::trunc(c[3][k] + (c[0][k] - c[3][k]) * t);
      b[k] = std::trunc(c[2][k] + (c[1][k] - c[2][k]) * t);
    }
    f64 ua[2], ub[2];
    for (i32 k = 0; k < 2; ++k) {
      ua[k] = uv[3][k] + (uv[0][k] - uv[3][k]) * t;
      ub[k] = uv[2][k] + (uv[1][k] - uv[2][k]) * t;
    }
    for (i32 j = 0; j <= n; ++j) {
      f64 s = n == 0 ? 0.0 : (f64)j / n;
      // Points are stored row by row from a base fixed before the count grows: with n = 2, row 1
      // and column 2 is base + 5.
      i64 entry = base + (i64)i * (n + 1) + j;
      // The pool ends before the grid does.
      if (!valid_coordinate(entry)) {
        print_last_row("Too many coordinates in create_square_grid...");
        return;
      }
      for (i32 k = 0; k < 3; ++k) {
        Universe_Coordinate[entry][k] = saturate(a[k] + (b[k] - a[k]) * s);
        Coordinate_Light[entry][k] = 256;
      }
      for (i32 k = 0; k < 2; ++k) grid_uv[i][j][k] = ua[k] + (ub[k] - ua[k]) * s;
      if (Object_Nof_Coord[object] >= 48999) {
        print_last_row("Too many coordinates in create_square_grid...");
        return;
      }
      ++Object_Nof_Coord[object];
    }
  }
  for (i32 i = 0; i < n; ++i) {
    for (i32 j = 0; j < n; ++j) {
      i64 f = (i64)Object_First_Face[object] + Object_Nof_Face[object];
      // Also stops before the template itself would be overwritten, since tmpl refers straight
      // into the face pool.
      if (f < 0 || f >= MAX_FACES || f == face) {
        print_last_row("Too many faces in create_square_grid...");
        return;
      }
      // In template corners this order is 3, 0, 1, 2, the same turning direction as the original,
      // so the new faces point the same way.
      const i32 gi[4] = {i, i + 1, i + 1, i};
      const i32 gj[4] = {j, j, j + 1, j + 1};
      Face &out = Universe_Face[f];
      // Everything except corners and texture coordinates is inherited. Box is copied too and
      // spans the whole template until compute_face_boxes is run.
      out = tmpl;
      out.Nof_Sides = 4;
      for (i32 k = 0; k < 4; ++k) {
        out.Coord[k] = static_cast<u32>(base + (i64)gi[k] * (n + 1) + gj[k]);
        out.UV[k][0].Value = static_cast<f32>(grid_uv[gi[k]][gj[k]][0]);
        out.UV[k][1].Value = static_cast<f32>(grid_uv[gi[k]][gj[k]][1]);
      }
      if (Object_Nof_Face[object] >= 40999) {
        print_last_row("Too many faces in create_square_grid...");
        return;
      }
      ++Object_Nof_Face[object];
    }
  }
}

void randomize_object_light(i32 object, i32 amount) {
  if (!valid_object(object)) return;
  i64 from, to;
  run_bounds(Object_First_Coord[object], Object_Nof_Coord[object], MAX_COORDINATES, &from, &to);
  for (i64 c = from; c < to; ++c) {
    // One random step serves all three channels, so they move together until a limit of 0 or 511
    // stops one: 500 plus 30 gives 511.
    i32 r = random_between(0, amount);
    for (i32 k = 0; k < 3; ++k) {
      i32 v = static_cast<i16>(Coordinate_Light[c][k]) + r;
      Coordinate_Light[c][k] = static_cast<u16>(v < 0 ? 0 : v > 511 ? 511 : v);
    }
  }
  Object_Static_Update[object] = 0;
}

// Returns 1 with both ends inside the window, edges included, or 0 with the ends unchanged. A line
// already inside returns before Image_Frame is touched.
i32 clip_line_to_window(u32 color, i32 *x1, i32 *y1, i32 *x2, i32 *y2) {
  const Window *w = Current_Window;
  if (*x1 >= w->Left && *x1 <= w->Right && *y1 >= w->Top && *y1 <= w->Bottom && *x2 >= w->Left &&
      *x2 <= w->Right && *y2 >= w->Top && *y2 <= w->Bottom)
    return 1;
  // Otherwise the line goes through the polygon clipper as a two-sided
  // polygon: a line cut at one end comes back as three corners, the cut end
  // twice.
  draw_polygon_line((u16)color, *x1, *y1, *x2, *y2);
  clip_polygon_screen(&Image_Frame);
  if (Image_Frame.Nof_Coordinates != 3) return 0;
  const u32 *c = Image_Frame.Coordinate;
  if (c[0] >= (u32)MAX_COORDINATES || c[1] >= (u32)MAX_COORDINATES || c[2] >= (u32)MAX_COORDINATES) return 0;
  // If the first two corners coincide they are the doubled cut end, and the third corner is the
  // other end of the line.
  const u32 second =
      Coordinate_Screen_X[c[1]] == Coordinate_Screen_X[c[0]] && Coordinate_Screen_Y[c[1]] == Coordinate_Screen_Y[c[0]] ? c[2] : c[1];
  *x1 = fixed9_to_int(Coordinate_Screen_X[c[0]]);
  *y1 = fixed9_to_int(Coordinate_Screen_Y[c[0]]);
  *x2 = fixed9_to_int(Coordinate_Screen_X[second]);
  *y2 = fixed9_to_int(Coordinate_Screen_Y[second]);
  return 1;
}
