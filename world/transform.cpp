/*
 * Carries object coordinates from local space to world space, then to the camera's view and the
 * screen. Roots go straight to Universe_Coordinate; children are first turned into their parent's
 * frame in Child_Coordinate and then taken up the parent chain to the root. For the visible list,
 * transform_visible_children and transform_visible_roots have to run before
 * transform_children_of_parents, and project_visible_objects comes last. The Object_Transformed
 * and Object_Child_Transformed flags tell which results are still valid. Work_Vector is the shared
 * input and output of rotate_vector, so its contents last only until the next rotation.
 */
#include "world/transform.h"

#include <algorithm>

#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "world/frame.h"
#include "world/strategies.h"
#include "world/trees.h"
#include "platform/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"

// A fixed scale is already in the object-space coordinates (the object
// set-up puts it there, in the tools as in the game): only a varying scale
// is applied on each transform.
static bool scale_applies(i32 object) { return Object_Scale_Vary[object] == 1; }

// Scales are percentages: 250 at scale 150 gives 375. The division rounds towards zero.
static i32 scale_axis(i32 v, i32 scale) { return static_cast<i32>(static_cast<i64>(v) * scale) / 100; }

// Adding in 64 bits and cutting the result makes far positions wrap round, where a plain 32-bit
// addition would be undefined on overflow.
static i32 add_wrapped(i32 a, i32 b) { return static_cast<i32>(static_cast<i64>(a) + b); }

void transform_object(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  // Debris is turned by its steer matrix; turn_matrix makes the same choice for the child
  // transforms.
  const i32 *m = Object_Strategy[object] == STRATEGY_DEBRIS ? Object_Steer_Matrix[object] : Object_Matrix[object];
  bool scaled = scale_applies(object);
  i64 first = Object_First_Coord[object];
  for (i64 i = 0; i < Object_Nof_Coord[object]; ++i) {
    i64 c = first + i;
    if (c < 0 || c >= MAX_COORDINATES) break;
    for (i32 k = 0; k < 3; ++k) {
      i32 v = Local_Coordinate[c][k];
      Work_Vector[k] = scaled ? scale_axis(v, Object_Scale[object][k]) : v;
    }
    rotate_vector(m);
    for (i32 k = 0; k < 3; ++k) Universe_Coordinate[c][k] = add_wrapped(Object_Position[object][k], Work_Vector[k]);
  }
  Object_Transformed[object] = 1;
}

namespace {

// STRATEGY_FREE_SPIN is the same number as STRATEGY_DEBRIS, so the two names must change together.
enum { TYPE_FAKE_BACKGROUND = 132, TYPE_FAKE_FOREGROUND = 133, STRATEGY_FREE_SPIN = 17, NO_PARENT = -32768 };
// Deeper chains than this can only come from a damaged tree (a loop).
constexpr i32 MAX_CHAIN = 64;

bool valid_object(i64 o) { return o >= 0 && o < MAX_OBJECTS; }

const i32 *turn_matrix(i32 o) {
  return Object_Strategy[o] == STRATEGY_FREE_SPIN ? Object_Steer_Matrix[o] : Object_Matrix[o];
}

// A parent number outside the table also makes a root, so code that has ruled out a root can use
// Object_Parent as an index.
bool is_root(i32 o) { return Object_Parent[o] == NO_PARENT || !valid_object(Object_Parent[o]); }

// The object's coordinate numbers, cut to the pool.
void coord_range(i32 o, i64 *first, i64 *end) {
  *first = std::clamp<i64>(Object_First_Coord[o], 0, MAX_COORDINATES);
  *end = std::clamp<i64>((i64)Object_First_Coord[o] + Object_Nof_Coord[o], *first, MAX_COORDINATES);
}

i32 wrap_sub(i32 a, i32 b) { return static_cast<i32>(static_cast<i64>(a) - b); }

// Adds a fraction of x to itself: with shift 2, 400 becomes 500. The clamp keeps the shift count
// within what a 32-bit value allows.
i32 widen(i32 x) { return sat_add(x, x >> std::clamp(Horizontal_Stretch_Shift, 0, 31)); }

// Stores a view-space point (x already widened) and its screen position.
void store_projected(i64 c, i32 x, i32 y, i32 z) {
  Coordinate_View_X[c] = x;
  Coordinate_View_Y[c] = y;
  Coordinate_View_Z[c] = z;
  // Only the projection uses the raised depth, which keeps points at or behind the camera from
  // dividing by zero or a negative number. Coordinate_View_Z keeps the true depth.
  i32 zc = z < 10 ? 10 : z;
  Coordinate_Screen_X[c] = sat_add(Selected_Window.Center_X_9, project_coordinate_9(x, zc));
  // View Y grows upwards and screen Y downwards, hence the subtraction.
  Coordinate_Screen_Y[c] = sat_sub(Selected_Window.Center_Y_9, project_coordinate_9(y, zc));
}

// The camera's view of a world point: translated (unless fake background
// or foreground) and turned (unless fake foreground).
void camera_view(const i32 *p, bool translate, bool turn) {
  for (i32 k = 0; k < 3; ++k) Work_Vector[k] = p[k];
  if (translate) {
    Work_Vector[0] = wrap_sub(p[0], Camera_X);
    Work_Vector[1] = wrap_sub(p[1], Camera_Y);
    Work_Vector[2] = wrap_sub(p[2], Camera_Z);
  }
  if (turn) rotate_vector(Camera_Matrix);
}

void project_with(i32 o, bool translate, bool turn) {
  if (!valid_object(o)) return;
  i64 first, end;
  coord_range(o, &first, &end);
  // An object without coordinates keeps these starting values, so its minimum depth stays above
  // its maximum.
  i32 zmin = 0x7fffffff, zmax = (i32)0x80000001;
  for (i64 c = first; c < end; ++c) {
    camera_view(Universe_Coordinate[c], translate, turn);
    i32 z = Work_Vector[2];
    store_projected(c, widen(Work_Vector[0]), Work_Vector[1], z);
    zmin = std::min(zmin, z);
    zmax = std::max(zmax, z);
  }
  Object_Min_View_Z[o] = zmin;
  Object_Max_View_Z[o] = zmax;
  Object_Projected[o] = 1;
}

// Marks the world coordinates of everything below an object as stale, so that
// transform_children_of_parents rebuilds them. At most 12 children per object are visited, and the
// depth limit ends the recursion in a looped tree.
void clear_descendants(i32 o, i32 depth) {
  if (depth > MAX_CHAIN) return;
  i32 n = std::min<i32>(Object_Nof_Child[o], 12);
  for (i32 k = 0; k < n; ++k) {
    i32 c = Object_Child[o][k];
    if (c < 2 || c >= (i64)Nof_Universe_Object || !valid_object(c)) continue;
    Object_Transformed[c] = 0;
    if (Object_Nof_Child[c] >= 1 && Object_Nof_Child[c] <= 12) clear_descendants(c, depth + 1);
  }
}

// Objects that fail this test are drawn as a point or a billboard. Both work from Object_Position,
// so the world coordinates are not needed for them.
bool drawn_whole(i32 o) { return Object_Screen_Size[o] >= Min_Object_Screen_Size && Object_Render[o] != 1; }

}  // namespace

void transform_child_object(i32 object) {
  if (!valid_object(object)) return;
  const i32 *m = turn_matrix(object);
  bool scaled = scale_applies(object);
  i64 first, end;
  coord_range(object, &first, &end);
  for (i64 c = first; c < end; ++c) {
    for (i32 k = 0; k < 3; ++k) {
      i32 v = Local_Coordinate[c][k];
      Work_Vector[k] = scaled ? scale_axis(v, Object_Scale[object][k]) : v;
    }
    rotate_vector(m);
    // The result is relative to the parent, not to the world, and so goes to its own array for
    // apply_parent_transform to pick up.
    for (i32 k = 0; k < 3; ++k) Child_Coordinate[c][k] = add_wrapped(Object_Translate[object][k], Work_Vector[k]);
  }
  Object_Child_Transformed[object] = 1;
}

// Applies one link of the chain, so the caller must go from the direct parent upwards and visit
// each ancestor once. Without any turning, a local 10 with object offset 5 starts as 15, a parent
// offset of 100 makes it 115 and a root at 1000 makes it 1115.
void apply_parent_transform(i32 object, i32 ancestor) {
  if (!valid_object(object) || !valid_object(ancestor)) return;
  bool from_child = Object_Parent[object] == ancestor;
  bool root = is_root(ancestor);
  const i32 *m = turn_matrix(ancestor);
  const i32 *t = root ? Object_Position[ancestor] : Object_Translate[ancestor];
  i64 first, end;
  coord_range(object, &first, &end);
  for (i64 c = first; c < end; ++c) {
    // The first link reads the parent-relative coordinates; later links read back what the
    // previous link stored in Universe_Coordinate.
    const i32 *src = from_child ? Child_Coordinate[c] : Universe_Coordinate[c];
    for (i32 k = 0; k < 3; ++k) Work_Vector[k] = src[k];
    rotate_vector(m);
    for (i32 k = 0; k < 3; ++k) Universe_Coordinate[c][k] = add_wrapped(t[k], Work_Vector[k]);
  }
  // Before the root is reached the coordinates are still relative to an ancestor, so the flag has
  // to wait.
  if (root) Object_Transformed[object] = 1;
}

void place_child_objects() {
  i64 last = std::min<i64>(Nof_Universe_Object, MAX_OBJECTS);
  for (i32 o = 2; o < last; ++o) {
    if (Object_Active[o] != 1 || is_root(o)) continue;
    // The running point needs its own copy because each rotation overwrites Work_Vector. It starts
    // as the child's offset and is turned and moved by one ancestor per step.
    i32 p[3] = {Object_Translate[o][0], Object_Translate[o][1], Object_Translate[o][2]};
    i32 a = Object_Parent[o];
    for (i32 step = 0; step < MAX_CHAIN && Quit_Flag != 1; ++step) {
      for (i32 k = 0; k < 3; ++k) Work_Vector[k] = p[k];
      rotate_vector(Object_Matrix[a]);
      bool root = is_root(a);
      const i32 *t = root ? Object_Position[a] : Object_Translate[a];
      for (i32 k = 0; k < 3; ++k) p[k] = add_wrapped(Work_Vector[k], t[k]);
      if (root) break;
      a = Object_Parent[a];
    }
    // Current and previous position get the same value, so the two show no movement between them.
    // Clearing both flags makes the coordinates follow the new place.
    for (i32 k = 0; k < 3; ++k) Write_Position[o][k] = Object_Previous_Position[o][k] = p[k];
    Object_Child_Transformed[o] = 0;
    Object_Transformed[o] = 0;
  }
}

void transform_visible_children() {
  for (i32 i = 0; i < Nof_Visible_Object; ++i) {
    i32 o = Visible_Object_List[i];
    if (!valid_object(o) || is_root(o) || Object_Child_Transformed[o] != 0) continue;
    if (drawn_whole(o)) transform_child_object(o);
  }
}

void transform_visible_roots() {
  for (i32 i = 0; i < Nof_Visible_Object; ++i) {
    i32 o = Visible_Object_List[i];
    if (!valid_object(o) || !is_root(o) || Object_Transformed[o] != 0) continue;
    if (drawn_whole(o)) transform_object(o);
    // Descendants are cleared even when the root itself is not drawn whole, since a child may
    // still be large enough to need its coordinates.
    if (Object_Nof_Child[o] > 0) clear_descendants(o, 0);
  }
}

void transform_children_of_parents() {
  for (i32 i = 0; i < Nof_Visible_Object; ++i) {
    i32 o = Visible_Object_List[i];
    if (!valid_object(o) || Object_Transformed[o] != 0 || !drawn_whole(o)) continue;
    i32 a = o;
    // Needs Child_Coordinate from transform_visible_children. A root takes no step here, and the
    // step limit ends a looped chain.
    for (i32 step = 0; step < MAX_CHAIN && !is_root(a); ++step) {
      a = Object_Parent[a];
      apply_parent_transform(o, a);
    }
  }
}

void project_object(i32 object) { project_with(object, true, true); }
// Without translation the object turns with the camera but never comes nearer; without turning as
// well, the foreground object below stays fixed in view.
void project_fake_background_object(i32 object) { project_with(object, false, true); }
void project_fake_foreground_object(i32 object) { project_with(object, false, false); }

void project_billboard_object(i32 object) {
  if (!valid_object(object)) return;
  // Only the centre goes through the camera. The local X and Y are added afterwards in view space,
  // so the picture faces the viewer, with all its points at the centre's depth.
  camera_view(Object_Position[object], true, true);
  i32 cx = Work_Vector[0], cy = Work_Vector[1], cz = Work_Vector[2];
  bool scaled = Object_Scale_Vary[object] == 1;
  i64 first, end;
  coord_range(object, &first, &end);
  for (i64 c = first; c < end; ++c) {
    i32 lx = Local_Coordinate[c][0], ly = Local_Coordinate[c][1];
    if (scaled) {
      lx = scale_axis(lx, Object_Scale[object][0]);
      // Height uses the scale of axis 0 as well, which keeps the proportions of the picture.
      ly = scale_axis(ly, Object_Scale[object][0]);
    }
    store_projected(c, widen(add_wrapped(cx, lx)), add_wrapped(cy, ly), cz);
  }
  Object_Min_View_Z[object] = Object_Max_View_Z[object] = cz;
  Object_Projected[object] = 1;
}

void project_object_point(i32 object) {
  if (!valid_object(object)) return;
  camera_view(Object_Position[object], true, true);
  i32 x = widen(Work_Vector[0]), y = Work_Vector[1], z = Work_Vector[2];
  Object_Min_View_Z[object] = Object_Max_View_Z[object] = z;
  // The point is stored at the first corner of the face just past the object's own faces. The
  // depth range is set before this, so it is valid even if that face or corner is out of range.
  i64 f = (i64)Object_First_Face[object] + Object_Nof_Face[object];
  if (f < 0 || f >= MAX_FACES) return;
  u32 c = Universe_Face[f].Coord[0];
  if (c >= (u32)MAX_COORDINATES) return;
  Coordinate_View_X[c] = x;
  Coordinate_View_Y[c] = y;
  Coordinate_View_Z[c] = z;
  Coordinate_Screen_X[c] = sat_add(Selected_Window.Center_X_9, mul_div(x, Projection_Scale_9, z));
  Coordinate_Screen_Y[c] = sat_sub(Selected_Window.Center_Y_9, mul_div(y, Projection_Scale_9, z));
}

// The point is read completely before view is written, so both may be the same array.
void world_point_to_view(const i32 *point, i32 *view) {
  camera_view(point, true, true);
  view[0] = widen(Work_Vector[0]);
  view[1] = Work_Vector[1];
  view[2] = Work_Vector[2];
}

void transform_object_to_view(i32 object) {
  if (!valid_object(object)) return;
  if (Object_Transformed[object] == 0) transform_object(object);
  i64 first, end;
  coord_range(object, &first, &end);
  for (i64 c = first; c < end; ++c) {
    camera_view(Universe_Coordinate[c], true, true);
    // Only view coordinates are written here; the screen positions keep whatever an earlier
    // projection left.
    Coordinate_View_X[c] = widen(Work_Vector[0]);
    Coordinate_View_Y[c] = Work_Vector[1];
    Coordinate_View_Z[c] = Work_Vector[2];
  }
  Object_Projected[object] = 1;
}

void project_visible_objects() {
  for (i32 i = 0; i < Nof_Visible_Object; ++i) {
    i32 o = Visible_Object_List[i];
    if (!valid_object(o)) continue;
    // Size is tested first, so a billboard that is too small also becomes a point.
    if (Object_Screen_Size[o] < Min_Object_Screen_Size) {
      project_object_point(o);
    } else if (Object_Render[o] != 1) {
      // Roots and children handled by the earlier passes already have their flag set, so this
      // catches only objects still without world coordinates.
      if (Object_Transformed[o] == 0) transform_object(o);
      if (Object_Type_No[o] == TYPE_FAKE_FOREGROUND)
        project_fake_foreground_object(o);
      else if (Object_Type_No[o] == TYPE_FAKE_BACKGROUND)
        project_fake_background_object(o);
      else
        project_object(o);
    } else {
      project_billboard_object(o);
    }
  }
}

void remove_visible_object(i32 index) {
  if (index < 0 || index >= Nof_Visible_Object) return;
  i32 o = Visible_Object_List[index];
  if (valid_object(o)) Object_Screen_Size[o] = 0;
  // Closing the gap keeps the order of the list: 4 7 9 without index 1 becomes 4 9. The next
  // object now has the removed index, so a loop going forwards must look at that index again.
  for (i32 i = index + 1; i < Nof_Visible_Object; ++i) Visible_Object_List[i - 1] = Visible_Object_List[i];
  Nof_Visible_Object -= 1;
}
