/*
 * Fits a model to a screen rectangle and turns its first plain four-sided face into an image that
 * can be drawn on. create_object_image does the work in a fixed order: load, place, stretch,
 * squeeze the border, project, then size the image from the projected corners of the face.
 * open_object_image and create_object_button build on it, the first by leaving the image as the
 * graphic output, the second by adding a label and a dialog field. The models live in the menu
 * scene, which is opened on demand, and the Object_Image values describe the latest result.
 */
#include "world/objbutton.h"

#include <algorithm>
#include <cmath>

#include "core/fixed.h"
#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/neighbours.h"
#include "platform/video.h"
#include "world/frame.h"
#include "world/menu3d.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

// Object_Image_Object_No changes as soon as a valid object is found, the others only once a face
// has been treated; after a place-only call they still describe an earlier face.
i32 Object_Image_Object_No = 0;
i32 Object_Image_Face_No = 0;
i32 Object_Image_No = 0;
i32 Object_Image_Offset_X = 0;
i32 Object_Image_Offset_Y = 0;
// Vertex colour given to the faces of buttons; three times -1 leaves the model's own colours.
i16 Object_View_Parameters[3] = {-1, -1, -1};

namespace {

constexpr i32 OBJECT_IMAGE_RAYON = 100000;
constexpr i32 FIELD_TYPE_AREA = 8, FIELD_TYPE_TEXT_AREA = 9;
constexpr i32 TEXT_MODE_TRANSPARENT = 3;

// Truncates toward zero. NaN becomes 0 and large values stop at plus or minus 2147483647, since
// converting them directly would be undefined.
i32 to_i32(f64 v) {
  if (!(v == v)) return 0;
  return (i32)std::clamp(std::trunc(v), -2147483647.0, 2147483647.0);
}

// The sums are taken in 64 bits so that a large start plus a large count cannot wrap around and
// pass the test.
bool object_runs_valid(i32 o) {
  if (o < 2 || (u32)o >= Nof_Universe_Object || o >= MAX_OBJECTS) return false;
  i64 fc = Object_First_Coord[o], nc = Object_Nof_Coord[o];
  i64 ff = Object_First_Face[o], nf = Object_Nof_Face[o];
  return fc >= 0 && nc >= 0 && fc + nc <= MAX_COORDINATES && ff >= 0 && nf >= 0 && ff + nf <= MAX_FACES;
}

bool face_corners_valid(const Face &f) {
  if (f.Nof_Sides > 4) return false;
  for (i32 k = 0; k < f.Nof_Sides; ++k)
    if (f.Coord[k] >= (u32)MAX_COORDINATES) return false;
  return true;
}

// All three must be -1. A single -1 still counts as a colour, and set_face_coordinates_color
// raises it to 0.
bool leaves_colours(const i16 *colour) { return !colour || (colour[0] == -1 && colour[1] == -1 && colour[2] == -1); }

// Stretches the object over the rectangle, from its extent in its own space
// (the object sits at the origin with no turn when it is measured).
void scale_to_rectangle(i32 o, i32 fit, i32 cx, i32 cy, i32 right, i32 bottom) {
  // Only the positive side is measured and compared with half the rectangle, so the model is taken
  // to be centred on its origin. For a rectangle from 100 to 300 the half width is 100; a largest
  // x of 50 gives a scale of 2 at aspect 1.
  i32 largest_x = INT32_MIN, largest_y = INT32_MIN;
  for (i32 k = 0; k < Object_Nof_Coord[o]; ++k) {
    const i32 *v = Local_Coordinate[Object_First_Coord[o] + k];
    largest_x = std::max(largest_x, v[0]);
    largest_y = std::max(largest_y, v[1]);
  }
  f64 aspect = Display_Aspect_Ratio > 0 ? (f64)Display_Aspect_Ratio : 1.0;
  // An extent below 1, which includes an object with no coordinates, keeps scale 1 and avoids
  // dividing by zero.
  f64 sx = largest_x < 1 ? 1.0 : (f64)(right - cx) / largest_x / aspect;
  f64 sy = largest_y < 1 ? 1.0 : (f64)(bottom - cy) / largest_y;
  f64 sz = 1.0;
  // Fit 1 keeps the proportions: scales of 2 and 3 become 2 on all three axes. Otherwise the depth
  // is left unscaled.
  if (fit == 1) {
    sx = sy = std::min(sx, sy);
    sz = (sx + sy) / 2;
  }
  const f64 s[3] = {sx, sy, sz};
  for (i32 k = 0; k < Object_Nof_Coord[o]; ++k) {
    i32 c = Object_First_Coord[o] + k;
    for (i32 a = 0; a < 3; ++a) Local_Coordinate[c][a] = Universe_Coordinate[c][a] = to_i32(Local_Coordinate[c][a] * s[a]);
  }
}

// Presses what lies between the face's extent and the rectangle's edges into
// a band one margin wide along each edge.
void squeeze_axis(i32 o, i32 axis, i32 centre, i32 low, i32 high, i32 margin, i32 fmin, i32 fmax) {
  for (i32 k = 0; k < Object_Nof_Coord[o]; ++k) {
    i32 c = Object_First_Coord[o] + k;
    i32 v = Local_Coordinate[c][axis];
    i64 p = (i64)centre + v;
    // With centre 100, low 0, fmin 40 and margin 10, a point at 20 moves to 10 - 20 * 10 / 40 = 5,
    // the face edge at 40 to 10, and a point at 0 stays. A face already reaching the edge is
    // skipped, as the divisor would be 0.
    if (p <= fmin && fmin - low > 0)
      v = to_i32(std::trunc((low + margin) - (f64)((fmin - p) * margin) / (fmin - low)) - centre);
    // Taken again because the first test may have moved the point. Points strictly between fmin
    // and fmax keep their place.
    p = (i64)centre + v;
    if (p >= fmax && high - fmax > 0)
      v = to_i32(std::trunc((high - margin) + (f64)((p - fmax) * margin) / (high - fmax)) - centre);
    Local_Coordinate[c][axis] = Universe_Coordinate[c][axis] = v;
  }
}

u16 full_components(bool r, bool g, bool b) {
  return (u16)((r ? 31 << Red_Shift : 0) | (g ? 31 << Green_Shift : 0) | (b ? 31 << Blue_Shift : 0));
}

// A cleared image with its four edges and corners marked.
void prepare_image(i32 n) {
  push_graphic_output();
  set_graphic_output_to_image(n);
  i32 w = Image_Table[n].Width, h = Image_Table[n].Height;
  Graphic_Function.Clear_Output();
  Graphic_Function.Line(Palette_Pixel[50], 0, 0, w - 1, 0);
  Graphic_Function.Line(Palette_Pixel[158], w - 1, 0, w - 1, h - 1);
  Graphic_Function.Line(Palette_Pixel[230], 0, h - 1, w - 1, h - 1);
  Graphic_Function.Line(Palette_Pixel[14], 0, 0, 0, h - 1);
  // The corners come after the lines, which would otherwise paint over them.
  Graphic_Function.Put_Pixel(full_components(false, true, true), 0, 0);
  Graphic_Function.Put_Pixel(full_components(true, true, false), w - 1, 0);
  Graphic_Function.Put_Pixel(full_components(true, false, true), 0, h - 1);
  Graphic_Function.Put_Pixel(Palette_Pixel[32], w - 1, h - 1);
  pop_graphic_output();
}

}  // namespace

// A quarter of a small rectangle, then a fixed width; both rules give 10 at width 40, so there is
// no jump. The height version meets at 7 in the same way.
i32 object_image_margin_x(i32 width) { return width <= 40 ? width / 4 : 10; }
i32 object_image_margin_y(i32 height) { return height <= 28 ? height / 4 : 7; }

// Gives an index into Universe_Face, not one within the object. A face already made image or glass
// is no longer FACE_STANDARD, so a second search on the same object passes over it.
i32 find_object_image_face(i32 o) {
  if (!object_runs_valid(o)) return -1;
  for (i32 k = 0; k < Object_Nof_Face[o]; ++k) {
    const Face &f = Universe_Face[Object_First_Face[o] + k];
    if (f.Type_In_Use == FACE_STANDARD && f.Nof_Sides == 4 && face_corners_valid(f)) return Object_First_Face[o] + k;
  }
  return -1;
}

// Returns the image number or -1. The -1 also stands for place-only and see-through modes, where
// the object has been placed as asked, so it does not by itself mean failure. Without a name the
// last menu object is placed again.
i32 create_object_image(const char *name, i32 mode, i32 fit, i32 left, i32 top, i32 right, i32 bottom,
                        const i16 *colour) {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  left = std::clamp(left, 0, std::max(Graphic_Max_X, 0));
  right = std::clamp(right, 0, std::max(Graphic_Max_X, 0));
  top = std::clamp(top, 0, std::max(Graphic_Max_Y, 0));
  bottom = std::clamp(bottom, 0, std::max(Graphic_Max_Y, 0));

  if (!Menu3d_Active) begin_menu3d();
  // A model that did not load names no object: nothing is placed.
  if (name && name[0] && !load_menu3d_object(name)) return -1;
  i32 o = Menu3d_Last_Object;
  if (!object_runs_valid(o)) return -1;
  Object_Image_Object_No = o;

  i32 face_no = mode == OBJECT_IMAGE_PLACE_ONLY ? -1 : find_object_image_face(o);

  i32 margin_x = object_image_margin_x(right - left), margin_y = object_image_margin_y(bottom - top);
  set_menu3d_zoom();
  const i32 origin[3] = {0, 0, 0};
  set_camera_position(origin);
  std::copy(Identity_Matrix, Identity_Matrix + 9, Camera_Matrix);

  i32 cx = (left + right) / 2, cy = (top + bottom) / 2;
  // At a depth of Projection_Scale one unit covers one pixel, so the offsets from the screen
  // centre are plain pixels: centre 320 and cx 200 give x = -120. The y difference is reversed
  // because screen rows count downward.
  const i32 position[3] = {cx - Graphic_Center_X, Graphic_Center_Y - cy, Projection_Scale};
  set_object_position(o, position);
  // Without any turn the model's axes line up with the screen's, which the stretching and
  // squeezing below rely on.
  std::copy(Identity_Matrix, Identity_Matrix + 9, Object_Steer_Matrix[o]);
  std::copy(Identity_Matrix, Identity_Matrix + 9, Object_Matrix[o]);

  scale_to_rectangle(o, fit, cx, cy, right, bottom);

  if (face_no >= 0) {
    Face &f = Universe_Face[face_no];
    if (!leaves_colours(colour)) set_face_coordinates_color(face_no, colour);
    // Measured after the stretch, so the face's extent is in the same pixels as the rectangle it
    // is squeezed against.
    i32 fmin[2] = {2047, 2047}, fmax[2] = {0, 0};
    for (i32 k = 0; k < 4; ++k) {
      const i32 *v = Local_Coordinate[f.Coord[k]];
      const i64 p[2] = {(i64)cx + v[0], (i64)cy + v[1]};
      for (i32 a = 0; a < 2; ++a) {
        fmin[a] = (i32)std::min<i64>(fmin[a], p[a]);
        fmax[a] = (i32)std::max<i64>(fmax[a], p[a]);
      }
    }
    squeeze_axis(o, 0, cx, left, right, margin_x, fmin[0], fmax[0]);
    squeeze_axis(o, 1, cy, top, bottom, margin_y, fmin[1], fmax[1]);
  }

  Write_Rayon[o] = OBJECT_IMAGE_RAYON;
  Object_Scale_Vary[o] = 0;
  Object_Max_Turn_Angle[o] = std::max(Object_Max_Turn_Angle[o], 100);
  // The shape has just changed, so the marks are cleared to have collect_scene_objects work out
  // the screen coordinates read further down.
  Object_Transformed[o] = 0;
  if (Object_Parent[o] >= 0) Object_Child_Transformed[o] = 0;
  collect_scene_objects(o, o);

  for (i32 k = 0; k < Object_Nof_Face[o]; ++k) {
    Face &f = Universe_Face[Object_First_Face[o] + k];
    if (!face_corners_valid(f)) continue;
    // The corners have moved, so the planes from loading no longer fit. The object has no turn, so
    // the world normal serves as its own-space normal too.
    compute_face_plane_in_world(&f);
    for (i32 a = 0; a < 3; ++a) f.Object_Normal[a] = f.Normal[a];
    f.Object_Plane_D = f.Plane_D;
  }

  if (face_no < 0) return -1;
  Face &f = Universe_Face[face_no];
  i32 min_x = INT32_MAX, max_x = INT32_MIN, min_y = INT32_MAX, max_y = INT32_MIN;
  for (i32 k = 0; k < f.Nof_Sides; ++k) {
    i32 x = fixed9_to_int(Coordinate_Screen_X[f.Coord[k]]), y = fixed9_to_int(Coordinate_Screen_Y[f.Coord[k]]);
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  i32 result = -1;
  if (mode == OBJECT_IMAGE_SEE_THROUGH) {
    // Glass takes no image, so the result stays -1 and a button in label mode 1 shows no label.
    f.Type = f.Type_In_Use = FACE_GLASS;
    f.Base_Color = f.Color = 0;
    f.Image = 0;
  } else {
    f.Type = f.Type_In_Use = FACE_IMAGE;
    f.Base_Color = f.Color = 0;
    // Both end pixels belong to the face, so 100 to 299 is 200 wide. 64 bits hold the difference
    // even for extreme coordinates.
    i64 w = (i64)max_x - min_x + 1, h = (i64)max_y - min_y + 1;
    i32 n = w <= INT32_MAX && h <= INT32_MAX ? create_image((i32)w, (i32)h) : -1;
    if (n == -1) {
      status_error_message("Could not create image: %ld %ld   %ld %ld ", (long)max_x, (long)min_x, (long)max_y,
                           (long)min_y);
      // Without an image the face goes back to a plain colour, so it can still be drawn.
      f.Image = 0;
      f.Type = f.Type_In_Use = FACE_STANDARD;
      f.Base_Color = f.Color = Palette_Pixel[50];
    } else {
      f.Image = (i16)n;
      // Here the mode, being neither place-only nor see-through, is the orientation of the image
      // on the face.
      f.Orientation = (u8)mode;
      if (Program_Is_Game == 1)
        set_face_corner_texels(&f);
      else
        set_face_corner_uv(&f);
      prepare_image(n);
      result = n;
    }
  }
  f.First_Image = f.Image;
  f.Image_Kind = 1;
  f.Frame = 0;
  Object_Image_No = f.Image;
  Object_Image_Face_No = face_no;
  Object_Image_Offset_X = min_x;
  Object_Image_Offset_Y = min_y;
  return result;
}

// When the result is not -1 the image stays the graphic output, and the caller must call
// pop_graphic_output after drawing. On -1 nothing was pushed, so nothing may be popped.
i32 open_object_image(const char *name, i32 mode, i32 fit, i32 left, i32 top, i32 right, i32 bottom,
                      const i16 *colour) {
  i32 n = create_object_image(name, mode, fit, left, top, right, bottom, colour);
  if (n != -1) {
    push_graphic_output();
    set_graphic_output_to_image(n);
  }
  return n;
}

// The field is created even when no image was, so the button still responds. It gets the rectangle
// as passed in, while create_object_image limits its own copy to the screen.
i32 create_object_button(const char *name, i32 mode, i32 fit, i32 left, i32 top, i32 right, i32 bottom, i32 value,
                         const char *label, void (*function)(i32), void (*in_area_function)(i32, i32), i32 stay,
                         i32 label_mode) {
  i32 n = create_object_image(name, mode, fit, left, top, right, bottom, Object_View_Parameters);
  if (n != -1 && label_mode == 1 && label) {
    push_graphic_output();
    set_graphic_output_to_image(n);
    // Centres the text line vertically: an image 40 high and characters 10 high start it at row
    // 15.
    print_centered_at_y((Graphic_Height - Char_Height) >> 1, label);
    pop_graphic_output();
  }
  if (label_mode == 1) {
    create_field_area(left, top, right, bottom, nullptr, FIELD_TYPE_AREA, value, nullptr, 0, 0, 0, nullptr, 0,
                      nullptr, function, in_area_function, stay);
  } else {
    // The font state is saved around the call so that the transparent text mode does not outlast
    // it.
    push_font();
    set_text_mode(TEXT_MODE_TRANSPARENT);
    create_field_area(left, top, right, bottom, label, FIELD_TYPE_TEXT_AREA, value, nullptr, 0, 0, 0, nullptr, 0,
                      nullptr, function, in_area_function, stay);
    pop_font();
  }
  return n;
}

// Colours only the first face that shows image n; an object or image number out of range changes
// nothing.
void set_object_image_color(i32 o, i32 n, const i16 *colour) {
  if (o < 2 || (u32)o >= Nof_Universe_Object || n < 0 || n >= Nof_Img || !object_runs_valid(o)) return;
  for (i32 k = 0; k < Object_Nof_Face[o]; ++k) {
    if (Universe_Face[Object_First_Face[o] + k].Image == n) {
      set_face_coordinates_color(Object_First_Face[o] + k, colour);
      return;
    }
  }
}

// Light, lit colour and shade get the same value so that they agree. The corners are shared by
// index, so a neighbouring face using one of them changes with it. A colour of 600 is stored as
// 511 and -1 as 0; leaving colours alone is decided by the caller.
void set_face_coordinates_color(i32 face, const i16 *colour) {
  if (face < 0 || face >= MAX_FACES || !colour) return;
  const Face &f = Universe_Face[face];
  if (!face_corners_valid(f)) return;
  for (i32 k = 0; k < f.Nof_Sides; ++k) {
    u32 c = f.Coord[k];
    for (i32 a = 0; a < 3; ++a) {
      // Light values stop at 511.
      u16 v = (u16)std::clamp<i32>(colour[a], 0, 511);
      Coordinate_Light[c][a] = v;
      Coordinate_Lit_Color[c][a] = v;
      Coordinate_Shade[c][a] = v;
    }
  }
}
