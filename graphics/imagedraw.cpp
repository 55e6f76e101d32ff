/*
 * Draws images on the graphic output, either as plain copies or stretched over a rectangle as a
 * textured polygon. For a stretched image one scratch frame is filled from the rectangle,
 * setup_frame_mipmap puts its corner coordinates into Clip_UV as 20.12 texels and points the
 * texture globals at the image, and the Polygon slot then fills it. Frame and globals are shared,
 * so a fill must follow its own set-up before another begins. The rest prepares face coordinates
 * and paints discs from polar tables, which build_polar_tables must fill first.
 */
#include "graphics/imagedraw.h"

#include <cmath>
#include <cstring>

#include "graphics/dispatch.h"
#include "graphics/images.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/update.h"
#include "platform/neighbours.h"
#include "platform/timer.h"

Polygon_Frame Image_Frame;
u32 Shading_Mode = 4;   // Gouraud until a face or image sets it
u32 Texture_Mode = 0;

i32 Texture_Image = 0;
u16 *Texture_Pixels = nullptr;
u16 **Texture_Rows = nullptr;
i32 Texture_Width = 0;
i32 Texture_Height = 0;
i32 Texture_U_Max = 0;
i32 Texture_V_Max = 0;
f32 Texel_Reciprocal_U = 0;
f32 Texel_Reciprocal_V = 0;
i32 Clip_UV[2 * FRAME_MAX_VERTICES][2];
i32 Clip_UV_Bank = 0;

const i32 Texture_Sizes[NOF_TEXTURE_SIZES] = {32, 64, 128, 256, 512};
i32 Texture_Size_Limit[NOF_TEXTURE_SIZES];
f32 Texture_Size_Reciprocal[NOF_TEXTURE_SIZES];

u8 Polar_Distance[256][256];
u8 Polar_Angle[256][256];

// The corner rotation of faces whose texture turns: the frame it applies to
// and the tick it was last moved on.
static u32 Rotation_Frame = 0;
static u32 Rotation_Tick = 0;

static bool valid_image(i32 n) { return n >= 0 && n < Nof_Img; }

// Largest 20.12 coordinate still inside an image of this size: 64 gives 64 * 4096 - 1 = 262143,
// the last fraction of texel 63. A size of 0 gives -1.
static i32 texel_limit(i32 size) { return (i32)(((i64)size << 12) - 1); }

// ---------------------------------------------------------------- unscaled

void draw_image(i32 n, i32 x, i32 y, i32 f1, i32 f2) {
  if (!valid_image(n)) return;
  const Image *img = &Image_Table[n];
  // The far edge is inclusive, so an image 10 wide at x = 5 ends at 14. The 64-bit sums keep a
  // huge x from wrapping round and passing the test.
  if (x >= 0 && y >= 0 && (i64)x + img->Width - 1 <= Graphic_Max_X && (i64)y + img->Height - 1 <= Graphic_Max_Y) {
    Graphic_Function.Draw_Image(x, y, img, (u32)f1, f2);
    return;
  }
  status_error_message("Trying to draw image '%s' outside of graphic area %ld %ld ", img->Name, (long)x, (long)y);
}

// ---------------------------------------------------------------- corners

void image_corner_texel(i32 corner, i32 width, i32 height, i32 *u, i32 *v) {
  i32 lu = texel_limit(width), lv = texel_limit(height);
  switch (corner & 3) {
    case 0: *u = 1; *v = 1; break;
    case 1: *u = lu; *v = 1; break;
    case 2: *u = lu; *v = lv; break;
    default: *u = 1; *v = lv; break;
  }
}

static void image_corner_uv(i32 corner, f32 *u, f32 *v) {
  switch (corner & 3) {
    case 0: *u = 0; *v = 0; break;
    case 1: *u = 1; *v = 0; break;
    case 2: *u = 1; *v = 1; break;
    default: *u = 0; *v = 1; break;
  }
}

i32 orientation_image_corner(i32 code, i32 sides, i32 k) {
  if (code < 0 || code > 11) code = 0;
  if (sides == 4) {
    if (code >= 8) code = 0;
    // Codes 0..3 start at that corner and walk forwards, codes 4..7 start at code - 4 and walk
    // backwards. Code 5 with k = 2 gives (5 - 4 - 2) & 3 = 3, the mask wrapping the negative
    // value.
    if (code < 4) return (code + k) & 3;
    return (code - 4 - k) & 3;
  }
  if (sides == 3) {
    static const i32 first_set[3] = {0, 1, 2};
    static const i32 second_set[3] = {0, 2, 3};
    // A triangle uses three of the four image corners: codes 0..5 leave out corner 3, codes 6..11
    // corner 1. In each set the first three codes walk forwards and the other three backwards, so
    // code 10 starts at index 1 and yields corners 2, 0, 3.
    const i32 *set = code < 6 ? first_set : second_set;
    i32 start = code < 6 ? code % 3 : (code - 6) % 3;
    bool ascending = code < 3 || (code >= 6 && code < 9);
    i32 i = ascending ? (start + k) % 3 : ((start - k) % 3 + 3) % 3;
    return set[i];
  }
  return -1;
}

// ---------------------------------------------------------------- image quads

// The frame of a rectangle on the output: corners 0..3 are the scratch
// coordinates 0..3, at (x1, y1), (x2, y1), (x2, y2), (x1, y2).
static void build_rectangle_frame(i32 sides, const i32 *xs, const i32 *ys) {
  // Wipes what the previous user left, so callers set type, colour, image and UV after this call.
  memset(&Image_Frame, 0, sizeof Image_Frame);
  Image_Frame.Nof_Coordinates = (u8)sides;
  Image_Frame.Brightness = 256;
  Image_Frame.Visible_Sides = 1;
  Image_Frame.Front_Facing = 1;
  Image_Frame.Normal[2] = -0x40000000;
  Image_Frame.Normal_D = 100;
  Image_Frame.Plane[2] = -0x40000000;
  Image_Frame.Plane[3] = 100;
  Image_Frame.Screen_Size = 1000;
  for (i32 k = 0; k < sides; k++) {
    Image_Frame.Coordinate[k] = (u32)k;
    // Screen coordinates carry 9 fraction bits, so x = 10 is stored as 5120.
    Coordinate_Screen_X[k] = (i32)((i64)xs[k] * 512);
    Coordinate_Screen_Y[k] = (i32)((i64)ys[k] * 512);
    Coordinate_View_X[k] = xs[k];
    Coordinate_View_Y[k] = ys[k];
    Coordinate_View_Z[k] = Projection_Scale;
    Coordinate_Shade[k][0] = Coordinate_Shade[k][1] = Coordinate_Shade[k][2] = 256;
  }
}

// Prepares Image_Frame and the texture state but fills no pixels; draw_area_as does that. Image
// and First_Image get the same number, so setup_frame_mipmap does not take the frame for a reduced
// copy.
void draw_image_quad(i32 n, i32 x1, i32 y1, i32 x2, i32 y2) {
  const i32 xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
  build_rectangle_frame(4, xs, ys);
  Image_Frame.Type = Image_Frame.Type_In_Use = FRAME_TYPE_IMAGE;
  Image_Frame.Color = Palette_Pixel[14];
  Image_Frame.Image = (i16)n;
  Image_Frame.First_Image = (u16)n;
  i32 w = valid_image(n) ? Image_Table[n].Width : 0, h = valid_image(n) ? Image_Table[n].Height : 0;
  for (i32 k = 0; k < 4; k++) {
    i32 c = orientation_image_corner(0, 4, k);
    // The union holds texels in the game and 0..1 floats otherwise. setup_frame_mipmap makes the
    // same test when it reads them, so the two must stay in step.
    if (Program_Is_Game == 1) {
      image_corner_texel(c, w, h, &Image_Frame.UV[k][0].Texel, &Image_Frame.UV[k][1].Texel);
    } else {
      image_corner_uv(c, &Image_Frame.UV[k][0].Value, &Image_Frame.UV[k][1].Value);
    }
  }
  setup_frame_mipmap(&Image_Frame);
}

static void draw_area_as(i32 type, i32 n, i32 x1, i32 y1, i32 x2, i32 y2) {
  if (!valid_image(n)) return;
  draw_image_quad(n, x1, y1, x2, y2);
  // Has to follow draw_image_quad, which clears the frame and sets FRAME_TYPE_IMAGE. The two modes
  // below stay set on return, so other polygons need their own values.
  Image_Frame.Type = Image_Frame.Type_In_Use = (u8)type;
  Shading_Mode = 2;
  Texture_Mode = 1;
  Graphic_Function.Polygon(&Image_Frame);
}

void draw_area_with_image(i32 n, i32 x1, i32 y1, i32 x2, i32 y2) {
  draw_area_as(FRAME_TYPE_IMAGE, n, x1, y1, x2, y2);
}
void or_area_with_image(i32 n, i32 x1, i32 y1, i32 x2, i32 y2) {
  draw_area_as(FRAME_TYPE_GLASS_IMAGE, n, x1, y1, x2, y2);
}
void draw_area_with_transparent_image(i32 n, i32 x1, i32 y1, i32 x2, i32 y2) {
  draw_area_as(FRAME_TYPE_TRANSPARENT_IMAGE, n, x1, y1, x2, y2);
}

void draw_polygon_line(u16 color, i32 x1, i32 y1, i32 x2, i32 y2) {
  const i32 xs[2] = {x1, x2}, ys[2] = {y1, y2};
  build_rectangle_frame(2, xs, ys);
  Image_Frame.Color = color;
}

// ---------------------------------------------------------------- texture set-up

static void texture_limits(i32 width, i32 height) {
  Texture_U_Max = texel_limit(width);
  Texture_V_Max = texel_limit(height);
  Texel_Reciprocal_U = 0;
  Texel_Reciprocal_V = 0;
  // The ready-made reciprocal is taken only if init_texture_size_table has filled in the limit.
  // Otherwise, and for sizes such as 100, the division further down is used, here 1 / 409599. A
  // zero size keeps 0.
  for (i32 i = 0; i < NOF_TEXTURE_SIZES; i++) {
    if (width == Texture_Sizes[i] && Texture_Size_Limit[i] == Texture_U_Max)
      Texel_Reciprocal_U = Texture_Size_Reciprocal[i];
    if (height == Texture_Sizes[i] && Texture_Size_Limit[i] == Texture_V_Max)
      Texel_Reciprocal_V = Texture_Size_Reciprocal[i];
  }
  if (Texel_Reciprocal_U == 0 && Texture_U_Max > 0) Texel_Reciprocal_U = 1.0f / (f32)Texture_U_Max;
  if (Texel_Reciprocal_V == 0 && Texture_V_Max > 0) Texel_Reciprocal_V = 1.0f / (f32)Texture_V_Max;
}

// A float coordinate scaled to texels, at least 1; out-of-range floats are
// held inside the texture before the conversion.
static i32 float_to_texel(f32 value, i32 limit) {
  f64 t = (f64)limit * (f64)value;
  // The negated comparison also turns a NaN into 1. With a limit of 262143, 0.5 becomes 131071 and
  // 1.5 is held at 262143.
  if (!(t >= 1.0)) return 1;
  if (t > (f64)limit) return limit;
  return (i32)t;
}

static i32 clamp_texel(i32 t, i32 limit) {
  if (t < 1) return 1;
  if (t > limit) return limit;
  return t;
}

void setup_frame_mipmap(Polygon_Frame *frame) {
  i32 n = frame->Nof_Coordinates;
  if (n != 3 && n != 4) return;
  Clip_UV_Bank = 0;
  Texture_Image = frame->Image;
  if (valid_image(Texture_Image)) {
    const Image *img = &Image_Table[Texture_Image];
    Texture_Pixels = img->Bmp;
    Texture_Rows = img->Lines;
    Texture_Width = img->Width;
    Texture_Height = img->Height;
  } else {
    Texture_Pixels = nullptr;
    Texture_Rows = nullptr;
    Texture_Width = 0;
    Texture_Height = 0;
  }
  texture_limits(Texture_Width, Texture_Height);

  i32 s = 0, d = 1;
  if (frame->Sequence_Flag == 2) {
    i32 c = frame->Texture_Orientation;
    // Turning takes two stages. Once more than 8 ticks have passed since the last move, the next
    // frame is marked, and in that frame each call for a turning texture moves its phase on by
    // one. Marking the next frame lets faces handled before the timer ran out turn together with
    // the later ones.
    if (Frame_No == Rotation_Frame) {
      c++;
      if (c >= 2 * n) c = 0;
      frame->Texture_Orientation = (u8)c;
    } else if (Rotation_Frame < Frame_No && Game_Time.load(std::memory_order_relaxed) - Rotation_Tick > 8) {
      Rotation_Frame = Frame_No + 1;
      Rotation_Tick = Game_Time.load(std::memory_order_relaxed);
    }
    // s is the corner to start from and d the direction. Quad phase 5 gives s = 1 and d = -1, so
    // the corners are taken in the order 1, 0, 3, 2.
    if (n == 4) {
      s = c & 3;
      d = c < 4 ? 1 : -1;
    } else {
      s = c % 3;
      d = c < 3 ? 1 : -1;
    }
  }

  // A reduced copy is addressed with the coordinates of its full image,
  // scaled down by the width ratio.
  i32 shift = 0;
  bool reduced = false;
  i32 first = frame->First_Image;
  i32 first_width = valid_image(first) ? Image_Table[first].Width : 0;
  if (Program_Is_Game == 1 && Texture_Width != first_width) {
    reduced = true;
    if (Texture_Width != 32)
      debug_print("ERR: MipMap image %ld width %ld (First '%s' %ld) ?", (long)Texture_Image, (long)Texture_Width,
                  valid_image(first) ? Image_Table[first].Name : "", (long)first_width);
    // The shift is the power of two between the full width and 32. A 256 wide original has shift
    // 3, and its limit 1048575 >> 3 is 131071, the limit of a 32 wide copy. Other widths are
    // reported and keep shift 0.
    switch (first_width) {
      case 64: shift = 1; break;
      case 128: shift = 2; break;
      case 256: shift = 3; break;
      case 512: shift = 4; break;
      case 1024: shift = 5; break;
      default:
        debug_print("ERR: MipMap image width '%s' %ld ?", valid_image(first) ? Image_Table[first].Name : "",
                    (long)first_width);
        break;
    }
  }

  for (i32 k = 0; k < n; k++) {
    i32 i = ((s + k * d) % n + n) % n;
    i32 *bank = Clip_UV[Clip_UV_Bank + k];
    if (Program_Is_Game != 1) {
      bank[0] = float_to_texel(frame->UV[i][0].Value, Texture_U_Max);
      bank[1] = float_to_texel(frame->UV[i][1].Value, Texture_V_Max);
    } else if (!reduced) {
      bank[0] = frame->UV[i][0].Texel;
      bank[1] = frame->UV[i][1].Texel;
    } else {
      // The height is scaled by the width's shift too, so a copy of other proportions could run
      // past its last row without the clamp.
      bank[0] = clamp_texel(frame->UV[i][0].Texel >> shift, Texture_U_Max);
      bank[1] = clamp_texel(frame->UV[i][1].Texel >> shift, Texture_V_Max);
    }
  }
}

void fill_textured_frame(Polygon_Frame *frame) {
  // Tests the image chosen by the last setup_frame_mipmap call, not the one named in frame, so
  // that call has to be made for this frame first.
  if (valid_image(Texture_Image)) Graphic_Function.Polygon(frame);
}

void init_texture_size_table() {
  for (i32 i = 0; i < NOF_TEXTURE_SIZES; i++) {
    Texture_Size_Limit[i] = texel_limit(Texture_Sizes[i]);
    Texture_Size_Reciprocal[i] = 1.0f / (f32)Texture_Size_Limit[i];
  }
}

// ---------------------------------------------------------------- face texels

static f32 read_uv_value(const u8 *uv, i32 corner, i32 axis) {
  f32 f;
  memcpy(&f, uv + (corner * 2 + axis) * 4, 4);
  return f;
}
static void write_uv_texel(u8 *uv, i32 corner, i32 axis, i32 t) { memcpy(uv + (corner * 2 + axis) * 4, &t, 4); }
static void write_uv_value(u8 *uv, i32 corner, i32 axis, f32 f) { memcpy(uv + (corner * 2 + axis) * 4, &f, 4); }

static i32 face_corner_count(const Face *face) {
  i32 sides = face_sides(face);
  return sides < 0 ? 0 : sides > 4 ? 4 : sides;
}

void scale_face_uv_to_texels(Face *face) {
  // Converts in place, an integer replacing each float in the same four bytes. Run it once per set
  // of floats: a second pass would read the integers as tiny floats and turn them into 1. Faces
  // without a valid image keep their floats.
  if (!face) return;
  i32 n = face_image(face);
  if (!valid_image(n)) return;
  i32 lu = texel_limit(Image_Table[n].Width), lv = texel_limit(Image_Table[n].Height);
  u8 *uv = face_uv_bytes(face);
  for (i32 k = 0; k < face_corner_count(face); k++) {
    write_uv_texel(uv, k, 0, float_to_texel(read_uv_value(uv, k, 0), lu));
    write_uv_texel(uv, k, 1, float_to_texel(read_uv_value(uv, k, 1), lv));
  }
}

static void set_face_corners(Face *face, bool texels) {
  Clip_UV_Bank = 0;
  i32 sides = face_sides(face);
  if (sides != 3 && sides != 4) return;
  i32 n = face_image(face);
  i32 w = valid_image(n) ? Image_Table[n].Width : 0, h = valid_image(n) ? Image_Table[n].Height : 0;
  u8 *uv = face_uv_bytes(face);
  for (i32 k = 0; k < sides; k++) {
    i32 c = orientation_image_corner(face_orientation(face), sides, k);
    if (texels) {
      i32 u, v;
      image_corner_texel(c, w, h, &u, &v);
      write_uv_texel(uv, k, 0, u);
      write_uv_texel(uv, k, 1, v);
    } else {
      f32 u, v;
      image_corner_uv(c, &u, &v);
      write_uv_value(uv, k, 0, u);
      write_uv_value(uv, k, 1, v);
    }
  }
}

void set_face_corner_texels(Face *face) {
  if (face) set_face_corners(face, true);
}
void set_face_corner_uv(Face *face) {
  if (face) set_face_corners(face, false);
}

void set_face_texture_scale(Face *face) {
  if (!face) return;
  // Started just outside 0..1, so the first corner inside that range replaces all four. The
  // coordinates are read as floats, so this must run before scale_face_uv_to_texels.
  f32 u_min = 1.1f, v_min = 1.1f, u_max = -0.1f, v_max = -0.1f;
  const u8 *uv = face_uv_bytes(face);
  for (i32 k = 0; k < face_corner_count(face); k++) {
    f32 u = read_uv_value(uv, k, 0), v = read_uv_value(uv, k, 1);
    if (u < u_min) u_min = u;
    if (u > u_max) u_max = u;
    if (v < v_min) v_min = v;
    if (v > v_max) v_max = v;
  }
  f32 extent = (u_max - u_min) > (v_max - v_min) ? (u_max - u_min) : (v_max - v_min);
  i32 n = face_image(face);
  i32 size;
  if (!valid_image(n) || Image_Table[n].Width < 1) {
    size = 32;
  } else {
    // The larger span times 32, cut to a whole number: u over 0.25..0.75 and v over 0..0.25 give
    // 0.5 * 32 = 16. The result must fit a byte, hence 255 at most.
    f64 s = (f64)extent * 32;
    size = !(s > 0) ? 0 : s >= 255 ? 255 : (i32)s;
  }
  set_face_reduced_size(face, (u8)size);
}

i32 face_has_image_sequence(i32 face) {
  Face *f = universe_face(face);
  if (!f) return 0;
  i32 t = face_type(f);
  return t == 10 || t == 11 || t == 12 ? 1 : 0;
}

i32 is_texture_size(i32 width, i32 height) {
  auto ok = [](i32 s) { return s == 32 || s == 64 || s == 128 || s == 256; };
  return ok(width) && ok(height) ? 1 : 0;
}

void build_polar_tables() {
  // Both tables cover one quadrant, a quarter turn being scaled to 0..63; the painters mirror it
  // into the others. For dx = 4 and dy = 3 the distance is 5 and the angle 0.41 * 63 + 0.5, cut to
  // 26. dx = 0 is handled apart to avoid dividing by it.
  const f64 quarter = 3.14159265358979323846 / 2;
  for (i32 dy = 0; dy < 256; dy++) {
    for (i32 dx = 0; dx < 256; dx++) {
      i32 dist = (i32)std::sqrt((f64)(dx * dx + dy * dy));
      Polar_Distance[dy][dx] = (u8)(dist > 255 ? 255 : dist);
      i32 angle;
      if (dy == 0)
        angle = 0;
      else if (dx == 0)
        angle = 63;
      else
        angle = (i32)(std::atan((f64)dy / dx) / quarter * 63 + 0.5);
      Polar_Angle[dy][dx] = (u8)(angle > 63 ? 63 : angle);
    }
  }
}

i32 Polar_Image = 0;
i32 Polar_Center_X = 0, Polar_Center_Y = 0;
i32 Polar_Radius_X = 100, Polar_Radius_Y = 100;
i32 Polar_Rotation = 0;
// The bounds are inclusive, so -1 for right and bottom is an empty rectangle and nothing is
// painted until it is set.
i32 Polar_Clip_Left = 0, Polar_Clip_Top = 0, Polar_Clip_Right = -1, Polar_Clip_Bottom = -1;

static u8 polar_clamp(i64 v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

// One texel of the polar image onto the output; nothing outside the clip
// rectangle, the output or the image.
static void put_polar_texel(i64 x, i64 y, i32 row, i32 column) {
  if (x < Polar_Clip_Left || x > Polar_Clip_Right || y < Polar_Clip_Top || y > Polar_Clip_Bottom) return;
  if (!Graphic_Buffer || x < 0 || y < 0 || x >= Graphic_Width || y >= Graphic_Height) return;
  if (Polar_Image < 0 || Polar_Image >= Nof_Img) return;
  const Image &img = Image_Table[Polar_Image];
  // Rotation plus angle can pass a full turn, so it wraps: 300 becomes row 44. The height is
  // tested after that.
  row &= 255;
  if (!img.Lines || row >= img.Height || column >= img.Width) return;
  // Row_Offset counts bytes and is added before the cast, x counts pixels and is added after it.
  u16 *pixel = (u16 *)(Graphic_Buffer + Row_Offset[y]) + x;
  *pixel = img.Lines[row][column];
}

void paint_polar_rows(i32 dy, i32 half) {
  if (half < 0) return;
  const i64 length = 2 * (i64)half + 1;
  // Spreads Polar_Radius_X image rows along the span: radius 100 and half = 49 give length 99 and
  // step 65536, one image row per pixel. The image row thus follows the position along the line,
  // not the angle.
  const i64 step = ((i64)Polar_Radius_X << 16) / (length + 1);   // 16.16 image rows per pixel
  const u8 ady = polar_clamp(dy < 0 ? -(i64)dy : dy);
  for (i32 side = 0; side < 2; side++) {
    const i64 y = (i64)Polar_Center_Y + (side == 0 ? -(i64)dy : (i64)dy);
    i64 row = (i64)Polar_Rotation << 16;
    for (i64 i = 0; i < length; i++, row += step) {
      const i64 dx = i - half;
      const u8 adx = polar_clamp(dx < 0 ? -dx : dx);
      put_polar_texel(Polar_Center_X + dx, y, (i32)((row >> 16) & 255), Polar_Distance[ady][adx]);
    }
    if (dy == 0) break;   // one row at the centre, not the same twice
  }
}

void paint_polar_points(i32 dx, i32 dy) {
  const u8 adx = polar_clamp(dx < 0 ? -(i64)dx : dx), ady = polar_clamp(dy < 0 ? -(i64)dy : dy);
  // Each point (px, py) right and up of the centre, and its swapped twin.
  const u8 pairs[2][2] = {{adx, ady}, {ady, adx}};
  for (const auto &p : pairs) {
    const i32 px = p[0], py = p[1];
    // The angle inside the first quadrant, mirrored round the half and full turn for the others: a
    // = 26 uses rows 26, 102, 154 and 230 plus the rotation. On the diagonal the twin equals the
    // point, so the same pixels are written twice.
    const i32 a = Polar_Angle[py][px];
    const i32 column = Polar_Distance[py][px];
    const i64 cx = Polar_Center_X, cy = Polar_Center_Y;
    put_polar_texel(cx + px, cy - py, Polar_Rotation + a, column);          // right, up
    put_polar_texel(cx - px, cy - py, Polar_Rotation + 128 - a, column);    // left, up
    put_polar_texel(cx - px, cy + py, Polar_Rotation + 128 + a, column);    // left, down
    put_polar_texel(cx + px, cy + py, Polar_Rotation + 256 - a, column);    // right, down
  }
}
