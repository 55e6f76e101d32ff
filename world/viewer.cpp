/*
 * Draws a single object by itself, with its own angles and eye distance instead of the camera. A
 * viewer slot is filled and activated first, may be spun between pictures, and is copied by
 * draw_viewer into the Current_Viewer values that the later steps read. Those steps turn and
 * project the object's local coordinates, list its faces, sort them, set the shades and draw. They
 * reuse the shared face and visible-object lists, so a scene whose lists are still needed must be
 * drawn before a viewer is.
 */
#include "world/viewer.h"

#include <algorithm>

#include "core/angles.h"
#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "graphics/messages.h"
#include "platform/video.h"
#include "world/d3ddraw.h"
#include "world/frame.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/sort.h"

i32 Viewer_Object[NOF_VIEWERS];
i32 Viewer_Pitch[NOF_VIEWERS];
i32 Viewer_Yaw[NOF_VIEWERS];
i32 Viewer_Roll[NOF_VIEWERS];
i32 Viewer_Pitch_Speed[NOF_VIEWERS];
i32 Viewer_Yaw_Speed[NOF_VIEWERS];
i32 Viewer_Roll_Speed[NOF_VIEWERS];
i32 Viewer_Offset_X[NOF_VIEWERS];
i32 Viewer_Offset_Y[NOF_VIEWERS];
i32 Viewer_Offset_Z[NOF_VIEWERS];

// Drawing reads these copies, so a change to a slot shows only after the next draw_viewer.
// activate_viewer sets the object here but not the angles or offset.
i32 Current_Viewer_Object = 0;
i32 Current_Viewer_Pitch = 0;
i32 Current_Viewer_Yaw = 0;
i32 Current_Viewer_Roll = 0;
i32 Current_Viewer_Offset[3] = {0, 0, 0};
i32 Viewer_Matrix[9];

namespace {

// A viewer's model is never drawn dark nor burnt out.
constexpr u16 MIN_VIEWER_SHADE = 225, MAX_VIEWER_SHADE = 400;

bool viewer_number_ok(i32 viewer) {
  if (viewer >= 0 && viewer < NOF_VIEWERS) return true;
  status_error_message("%ld ? max viewer = %ld ", (long)viewer, (long)(NOF_VIEWERS - 1));
  return false;
}

// The object is in the universe and its runs lie in the pools.
bool object_drawable(i32 o) {
  if (o < 2 || (u32)o >= Nof_Universe_Object || o >= MAX_OBJECTS) return false;
  i64 fc = Object_First_Coord[o], nc = Object_Nof_Coord[o];
  i64 ff = Object_First_Face[o], nf = Object_Nof_Face[o];
  return fc >= 0 && nc >= 0 && fc + nc <= MAX_COORDINATES && ff >= 0 && nf >= 0 && ff + nf <= MAX_FACES;
}

// The checks every entry makes before it changes anything.
bool viewer_request_ok(i32 viewer, i32 object, i32 size) {
  if (!viewer_number_ok(viewer)) return false;
  // Size 3 gives activate_viewer a divisor of trunc(1.2) = 1; size 2 would give 0 and a division
  // by zero.
  if (size < MIN_VIEWER_SIZE) {
    status_error_message("%ld ? min viewer size = %ld ", (long)size, (long)MIN_VIEWER_SIZE);
    return false;
  }
  if (!object_drawable(object)) {
    debug_print("viewer %ld: no object %ld ", (long)viewer, (long)object);
    return false;
  }
  return true;
}

i32 saturate(i64 v) { return (i32)std::clamp<i64>(v, -0x7fffffff, 0x7fffffff); }

}  // namespace

void activate_viewer(i32 viewer, i32 size) {
  // Checked by itself first, because the next line already uses the number as an index into
  // Viewer_Object.
  if (!viewer_number_ok(viewer)) return;
  if (!viewer_request_ok(viewer, Viewer_Object[viewer], size)) return;
  i32 o = Viewer_Object[viewer];
  Current_Viewer_Object = o;
  // Clears the faces' stamps and then keeps Frame_No off 0, so a cleared stamp cannot equal the
  // current frame number.
  for (i32 k = 0; k < Object_Nof_Face[o]; ++k) Universe_Face[Object_First_Face[o] + k].Plane_Stamp = 0;
  if (Frame_No == 0) Frame_No = 1;
  Viewer_Offset_X[viewer] = 0;
  Viewer_Offset_Y[viewer] = 0;
  i64 divisor = (i64)(0.4 * size);
  // Negative because the transform subtracts offsets, which pushes the object away from the eye.
  // Radius 300 at size 100 gives -300000 / 40 = -7500.
  Viewer_Offset_Z[viewer] = saturate(-(2 * (i64)Viewer_Focal_Length * Object_Rayon[o]) / divisor);
}

// Checks the request before storing, so a refused one leaves the slot as it was.
void set_viewer(i32 viewer, i32 object, i32 size) {
  if (!viewer_request_ok(viewer, object, size)) return;
  Viewer_Object[viewer] = object;
  Viewer_Pitch[viewer] = 1365;
  Viewer_Yaw[viewer] = 10240;
  Viewer_Roll[viewer] = 910;
  Viewer_Pitch_Speed[viewer] = 0;
  Viewer_Yaw_Speed[viewer] = 250;
  Viewer_Roll_Speed[viewer] = 0;
  activate_viewer(viewer, size);
}

// The object's angles are copied once; if it turns later, the viewer does not follow.
void set_viewer_on_object(i32 viewer, i32 object, i32 size) {
  if (!viewer_request_ok(viewer, object, size)) return;
  Viewer_Object[viewer] = object;
  Viewer_Pitch[viewer] = Object_Pitch[object];
  Viewer_Yaw[viewer] = Object_Yaw[object];
  Viewer_Roll[viewer] = Object_Roll[object];
  Viewer_Pitch_Speed[viewer] = 0;
  Viewer_Yaw_Speed[viewer] = 0;
  Viewer_Roll_Speed[viewer] = 0;
  activate_viewer(viewer, size);
}

// Advances by one step per call, so the visible speed depends on how often it is called.
void spin_viewer(i32 viewer) {
  if (viewer < 0 || viewer >= NOF_VIEWERS) return;
  Viewer_Pitch[viewer] = add_angles(Viewer_Pitch[viewer], Viewer_Pitch_Speed[viewer]);
  Viewer_Yaw[viewer] = add_angles(Viewer_Yaw[viewer], Viewer_Yaw_Speed[viewer]);
  Viewer_Roll[viewer] = add_angles(Viewer_Roll[viewer], Viewer_Roll_Speed[viewer]);
}

void draw_viewer(i32 viewer) {
  if (viewer < 0 || viewer >= NOF_VIEWERS) return;
  Current_Viewer_Object = Viewer_Object[viewer];
  Current_Viewer_Pitch = Viewer_Pitch[viewer];
  Current_Viewer_Yaw = Viewer_Yaw[viewer];
  Current_Viewer_Roll = Viewer_Roll[viewer];
  Current_Viewer_Offset[0] = Viewer_Offset_X[viewer];
  Current_Viewer_Offset[1] = Viewer_Offset_Y[viewer];
  Current_Viewer_Offset[2] = Viewer_Offset_Z[viewer];
  transform_viewer_object();
}

void transform_viewer_object() {
  // The universe may have shrunk since the viewer was set.
  i32 o = Current_Viewer_Object;
  if (!object_drawable(o)) {
    collect_viewer_faces();   // lists nothing
    return;
  }
  // Rebuilt from identity for each picture, so rounding does not build up. The order pitch, yaw,
  // roll matters, since turns about different axes do not commute.
  std::copy(Identity_Matrix, Identity_Matrix + 9, Viewer_Matrix);
  rotate_matrix(Viewer_Matrix, Current_Viewer_Pitch, 0, 0);
  rotate_matrix(Viewer_Matrix, 0, Current_Viewer_Yaw, 0);
  rotate_matrix(Viewer_Matrix, 0, 0, Current_Viewer_Roll);
  i32 shift = std::clamp(Horizontal_Stretch_Shift, 0, 31);
  const i32 centre_x = Current_Window ? Current_Window->Center_X_9 : Selected_Window.Center_X_9;
  const i32 centre_y = Current_Window ? Current_Window->Center_Y_9 : Selected_Window.Center_Y_9;
  for (i32 k = 0; k < Object_Nof_Coord[o]; ++k) {
    i32 c = Object_First_Coord[o] + k;
    // Starts from local coordinates and leaves the world ones alone, so the object's place in the
    // world is kept; its view and screen coordinates are overwritten.
    for (i32 a = 0; a < 3; ++a) Work_Vector[a] = Local_Coordinate[c][a];
    rotate_vector(Viewer_Matrix);
    i32 x = saturate((i64)Work_Vector[0] + (Work_Vector[0] >> shift));
    x = sat_sub(x, Current_Viewer_Offset[0]);
    i32 y = sat_sub(Work_Vector[1], Current_Viewer_Offset[1]);
    i32 z = sat_sub(Work_Vector[2], Current_Viewer_Offset[2]);
    Coordinate_View_X[c] = x;
    Coordinate_View_Y[c] = y;
    Coordinate_View_Z[c] = z;
    // Points nearer than 10 or behind the eye are projected as if at 10, avoiding a zero or
    // negative divisor, while the stored view depth stays true. For x = 100 and z = 1000 the
    // offset is 25600, or 50 pixels in 23.9.
    i32 zn = std::max(z, 10);
    Coordinate_Screen_X[c] = sat_add(centre_x, mul_div(x, Viewer_Focal_Length_9, zn));
    Coordinate_Screen_Y[c] = sat_sub(centre_y, mul_div(y, Viewer_Focal_Length_9, zn));
  }
  draw_viewer_object();
}

// Resets both lists before the check, so an object that cannot be drawn leaves them empty.
void collect_viewer_faces() {
  i32 o = Current_Viewer_Object;
  Nof_Face_Draw = 0;
  Nof_Visible_Object = 0;
  if (!object_drawable(o)) return;
  Visible_Object_List[0] = o;
  Nof_Visible_Object = 1;
  Object_Screen_Size[o] = 100;
  Object_First_Draw[o] = 0;
  for (i32 k = 0; k < Object_Nof_Face[o]; ++k) project_face(&Universe_Face[Object_First_Face[o] + k]);
  // The last index is inclusive: if no face was listed it is -1, below the first, which marks an
  // empty range.
  Object_Last_Draw[o] = Nof_Face_Draw - 1;
  compute_d3d_vertex_data();
}

void draw_viewer_object() {
  collect_viewer_faces();
  if (Nof_Face_Draw == 0) return;
  sort_object_faces();
  i32 o = Current_Viewer_Object;
  for (i32 k = 0; k < Object_Nof_Coord[o]; ++k) {
    i32 c = Object_First_Coord[o] + k;
    // Shades must be set before the faces are drawn. A lit colour of 100 is raised to 225 and one
    // of 450 lowered to 400; Coordinate_Lit_Color keeps its values.
    for (i32 a = 0; a < 3; ++a)
      Coordinate_Shade[c][a] = std::clamp(Coordinate_Lit_Color[c][a], MIN_VIEWER_SHADE, MAX_VIEWER_SHADE);
  }
  draw_sorted_faces();
}
