/*
 * Turns a freshly read model into a usable object. Scale, starting angles and, for static objects,
 * position are worked into the coordinates themselves, after which the angles and matrices are
 * reset. The pool counters then move past the object's runs and one extra face with the average
 * colour is appended. Local coordinates, radius, transform and point size come last, since they
 * build on the finished coordinates.
 */
#include "world/objsetup.h"

#include "core/angles.h"
#include "core/fixed.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "platform/display.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/transform.h"

// Averages each colour channel on its own, as a mean of whole pixels would mix the bit fields.
// Means are cut down: reds of 10 and 15 give 12. Without faces to count, palette entry 14 is
// returned.
u16 average_face_color(i32 object) {
  u16 color = Palette_Pixel[14];
  if (object < 0 || object >= MAX_OBJECTS) return color;
  i32 n = Object_Nof_Face[object];
  if (n >= 69273666) {
    debug_error_at(0, 0, "Too many face for color average... %ld", (long)n);
    return color;
  }
  i64 first = Object_First_Face[object];
  i64 red = 0, green = 0, blue = 0, counted = 0;
  for (i64 k = 0; k < n; ++k) {
    if (first + k < 0 || first + k >= MAX_FACES) break;
    u32 c = Universe_Face[first + k].Color;
    red += (c & (31u << Red_Shift)) >> Red_Shift;
    green += (c & (31u << Green_Shift)) >> Green_Shift;
    blue += (c & (31u << Blue_Shift)) >> Blue_Shift;
    ++counted;
  }
  if (counted == 0) return color;
  return static_cast<u16>(((red / counted) << Red_Shift) | ((green / counted) << Green_Shift) |
                          ((blue / counted) << Blue_Shift));
}

// Appends a one-cornered face at the origin, which carries the object's average colour. It must
// run after the counters have passed the object's own runs, or it would overwrite their first
// entries. The object's face count is not raised, so the new face does not enter its own average.
void add_color_average_face(i32 object) {
  // The pools keep room for it: callers check the counters first.
  if (Nof_Universe_Coordinate >= MAX_COORDINATES || Nof_Universe_Face >= MAX_FACES) return;
  u32 c = Nof_Universe_Coordinate++;
  u32 f = Nof_Universe_Face++;
  Face &face = Universe_Face[f];
  init_polygon(&face);
  face.Owner = static_cast<i16>(object);
  face.Visible_Sides = 1;
  face.Nof_Sides = 1;
  face.Coord[0] = c;
  Universe_Coordinate[c][0] = Universe_Coordinate[c][1] = Universe_Coordinate[c][2] = 0;
  face.Base_Color = average_face_color(object);
  face.Color = face.Base_Color;
}

// Static means both that the object cannot turn and that it hangs directly on the root. Set-up and
// set_local_coordinates must use the same test, as one adds the position and the other takes it
// off.
static bool is_static_object(i32 object) {
  return Object_Max_Turn_Angle[object] <= 0 && Object_Parent[object] == ROOT_PARENT;
}

static i32 to_i32(i64 v) { return static_cast<i32>(v); }

// The lower limit is -INT32_MAX, so that a result can be negated without overflow.
static i32 saturate_i32(i64 v) {
  return v > INT32_MAX ? INT32_MAX : v < -INT32_MAX ? -INT32_MAX : static_cast<i32>(v);
}

static bool valid_coordinate(u32 c) { return c < static_cast<u32>(MAX_COORDINATES); }

// Only an object whose coordinates were placed in the world has its
// position to take off: a child that never turns keeps coordinates about
// its own origin like any moving object.
void set_local_coordinates(i32 object) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  // For a static object at 1000, a coordinate of 1040 gives 40; any other object's coordinates are
  // copied unchanged.
  bool placed = is_static_object(object);
  i64 first = Object_First_Coord[object];
  for (i64 i = 0; i < Object_Nof_Coord[object]; ++i) {
    i64 c = first + i;
    if (c < 0 || c >= MAX_COORDINATES) break;
    for (i32 k = 0; k < 3; ++k)
      Local_Coordinate[c][k] =
          placed ? to_i32((i64)Universe_Coordinate[c][k] - Object_Position[object][k]) : Universe_Coordinate[c][k];
  }
}

// The longest edge (or diagonal) of any face of the object, at least 1.
static i32 longest_face_span(i32 object) {
  // Starting at 1 keeps the later division by this span away from zero, even for an object without
  // faces.
  i32 e = 1;
  i64 first = Object_First_Face[object];
  for (i64 i = 0; i < Object_Nof_Face[object]; ++i) {
    i64 f = first + i;
    if (f < 0 || f >= MAX_FACES) break;
    const Face &face = Universe_Face[f];
    i32 sides = face.Nof_Sides > 4 ? 4 : face.Nof_Sides;
    for (i32 a = 0; a < sides; ++a) {
      // Pairing each corner with every other one covers the diagonals of a four-sided face as well
      // as its edges.
      for (i32 b = 0; b < sides; ++b) {
        if (a == b || !valid_coordinate(face.Coord[a]) || !valid_coordinate(face.Coord[b])) continue;
        const i32 *p = Universe_Coordinate[face.Coord[a]];
        const i32 *q = Universe_Coordinate[face.Coord[b]];
        // Differences are taken in 64 bits and then held to the range: 2000000000 less -2000000000
        // becomes 2147483647 instead of wrapping.
        i32 d = approx_length3(saturate_i32((i64)p[0] - q[0]), saturate_i32((i64)p[1] - q[1]),
                               saturate_i32((i64)p[2] - q[2]));
        if (d > e) e = d;
      }
    }
  }
  return e;
}

// Expects the slot's runs to start at the pool counters, as the readers leave them. Call it once
// per read: a second call would scale the coordinates again and advance the counters again.
void setup_object_geometry(i32 object, const char *name) {
  if (object < 0 || object >= MAX_OBJECTS) return;
  if (!name) name = "";
  // Taken before the angles are touched and used throughout, so one decision governs both angles
  // and position.
  bool fixed_in_world = is_static_object(object);

  // Only a static object has its desired angles turned into the coordinates; the others keep the
  // orientation they were read with.
  if (fixed_in_world) {
    Object_Pitch[object] = Object_Desired_Pitch[object];
    Object_Yaw[object] = Object_Desired_Yaw[object];
    Object_Roll[object] = Object_Desired_Roll[object];
  } else {
    Object_Pitch[object] = Object_Yaw[object] = Object_Roll[object] = 0;
  }
  build_rotation_matrix(Object_Steer_Matrix[object], Object_Pitch[object], Object_Yaw[object], Object_Roll[object]);
  for (i32 k = 0; k < 9; ++k) Object_Matrix[object][k] = Object_Steer_Matrix[object][k];
  bool turned = Object_Pitch[object] != 0 || Object_Yaw[object] != 0 || Object_Roll[object] != 0;

  // The box starts inside out so that the first coordinate sets both ends. With no coordinates it
  // stays that way.
  i32 box_min[3] = {INT32_MAX, INT32_MAX, INT32_MAX};
  i32 box_max[3] = {-INT32_MAX, -INT32_MAX, -INT32_MAX};
  i64 first = Object_First_Coord[object];
  for (i64 i = 0; i < Object_Nof_Coord[object]; ++i) {
    i64 c = first + i;
    if (c < 0 || c >= MAX_COORDINATES) break;
    for (i32 k = 0; k < 3; ++k)
      Work_Vector[k] = to_i32((i64)Universe_Coordinate[c][k] * Object_Scale[object][k] / 100);
    if (turned) rotate_vector(Object_Steer_Matrix[object]);
    for (i32 k = 0; k < 3; ++k) {
      // The position is added after scaling and turning, so neither affects it. The box of an
      // object that is not static is therefore about its own origin.
      i32 v = fixed_in_world ? to_i32((i64)Work_Vector[k] + Object_Position[object][k]) : Work_Vector[k];
      Universe_Coordinate[c][k] = v;
      if (v < box_min[k]) box_min[k] = v;
      if (v > box_max[k]) box_max[k] = v;
    }
  }

  // The orientation is in the coordinates now, for every object.
  for (i32 k = 0; k < 9; ++k) {
    // Without this reset, later use of the matrices would turn the coordinates a second time.
    Object_Steer_Matrix[object][k] = Identity_Matrix[k];
    Object_Matrix[object][k] = Identity_Matrix[k];
  }
  Object_Pitch[object] = Object_Yaw[object] = Object_Roll[object] = 0;
  Object_Desired_Pitch[object] = Object_Desired_Yaw[object] = Object_Desired_Roll[object] = 0;

  Object_Box_Min_X[object] = box_min[0];
  Object_Box_Min_Y[object] = box_min[1];
  Object_Box_Min_Z[object] = box_min[2];
  Object_Box_Max_X[object] = box_max[0];
  Object_Box_Max_Y[object] = box_max[1];
  Object_Box_Max_Z[object] = box_max[2];
  // A static object's write position is the middle of its box: ends of -100 and 300 give 100.
  if (fixed_in_world)
    for (i32 k = 0; k < 3; ++k) Write_Position[object][k] = to_i32(((i64)box_min[k] + box_max[k]) / 2);
  for (i32 k = 0; k < 3; ++k) Object_Previous_Position[object][k] = Object_Position[object][k];

  // The loaders made sure the runs fit; the counters never pass the pools.
  i64 coords = (i64)Nof_Universe_Coordinate + (Object_Nof_Coord[object] > 0 ? Object_Nof_Coord[object] : 0);
  i64 faces = (i64)Nof_Universe_Face + (Object_Nof_Face[object] > 0 ? Object_Nof_Face[object] : 0);
  Nof_Universe_Coordinate = static_cast<u32>(coords < MAX_COORDINATES ? coords : MAX_COORDINATES);
  Nof_Universe_Face = static_cast<u32>(faces < MAX_FACES ? faces : MAX_FACES);
  add_color_average_face(object);

  if (Nof_Universe_Object >= 4999) status_error_message("OUPS!!! '%s', too many objects...", name);
  if (Nof_Universe_Coordinate >= 48999) status_error_message("OUPS!!! '%s', too many coords...", name);
  if (Nof_Universe_Face >= 40999) status_error_message("OUPS!!! '%s', too many faces...", name);

  Object_Active[object] = 1;
  // Must follow the loop above, as it reads the final coordinates and takes off the position added
  // there.
  set_local_coordinates(object);
  compute_object_radius(object);
  transform_object(object);
  set_face_owners(object);

  i32 e = longest_face_span(object);
  if (Object_Rayon[object] > 0) {
    // Works out as four times the radius over the longest span, plus 1: a radius of 100 and a span
    // of 50 give 9. Small faces on a large object thus give a larger size.
    f64 size = 2.0 / ((f64)e / (2.0 * Object_Rayon[object])) + 1.0;
    // The limit is tested first because converting a double beyond the 32-bit range is undefined.
    Object_Point_Size[object] = size >= (f64)INT32_MAX ? INT32_MAX : static_cast<i32>(size);
  } else
    Object_Point_Size[object] = 2;
}
