/*
 * Carries a face from the choice of shading to its fill. draw_face sets Shading_Mode, draws tiny
 * faces as single pixels and copies the others into a Polygon_Frame, so clipping and type changes
 * leave the face itself alone. draw_polygon_frame then sets Texture_Mode, clips against the near
 * plane and the window, checks the texels and picks an outline, a plain polygon or a textured
 * fill. Both modes are globals, so they must be set before the drawing steps that depend on them.
 */
#include "world/facedraw.h"

#include <algorithm>

#include "core/fixed.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "graphics/text.h"
#include "platform/startup.h"
#include "world/clip.h"
#include "world/lighting.h"
#include "world/neighbours.h"
#include "world/objects.h"
#include "world/planes.h"
#include "world/pools.h"

// The frame number Large_Face_Pixels was summed for; a different Frame_No starts the sum again at
// zero.
u32 Large_Face_Budget_Frame = 0;
i64 Large_Face_Pixels = 0;

namespace {

u16 shaded(u16 c, i32 r, i32 g, i32 b) {
  r = std::clamp(r, 0, 511);
  g = std::clamp(g, 0, 511);
  b = std::clamp(b, 0, 511);
  return (u16)(Shade_Red[Pixel_Red8[c] + r] | Shade_Green[Pixel_Green8[c] + g] | Shade_Blue[Pixel_Blue8[c] + b]);
}

// Types for which draw_face switches shading off. The others, such as 0, 4 and 10, follow
// Lighting_Mode.
bool shadeless_type(i32 t) {
  switch (t) {
    case 1: case 2: case 3: case 5: case 6: case 8: case 9: case 11: case 12: case 13:
      return true;
    default:
      return false;
  }
}

// A face of at most two pixels: its screen box's corners.
void draw_face_pixels(const Face *f) {
  u16 color = f->Color;
  // Mode 2 lights the pixel with the face's brightness, mode 4 with the shade of the first corner
  // alone. If that corner lies outside the pool, the colour stays unlit.
  if (Shading_Mode == 2) {
    color = shaded(color, f->Brightness, f->Brightness, f->Brightness);
  } else if (Shading_Mode == 4 && f->Coord[0] < (u32)MAX_COORDINATES) {
    const u16 *s = Coordinate_Shade[f->Coord[0]];
    color = shaded(color, s[0], s[1], s[2]);
  }
  i32 x0 = fixed9_to_int(f->Screen_Min_X), y0 = fixed9_to_int(f->Screen_Min_Y);
  i32 x1 = fixed9_to_int(f->Screen_Max_X), y1 = fixed9_to_int(f->Screen_Max_Y);
  Graphic_Function.Put_Pixel(color, x0, y0);
  // Equal edges are skipped so that no pixel is put twice: a box one pixel wide and two high takes
  // the last branch and gives two pixels.
  if (x1 != x0) {
    Graphic_Function.Put_Pixel(color, x1, y0);
    if (y1 != y0) {
      Graphic_Function.Put_Pixel(color, x0, y1);
      Graphic_Function.Put_Pixel(color, x1, y1);
    }
  } else if (y1 != y0) {
    Graphic_Function.Put_Pixel(color, x0, y1);
  }
}

void outline_frame(const Polygon_Frame *F) {
  i32 n = F->Nof_Coordinates;
  auto sx = [](u32 c) { return fixed9_to_int(Coordinate_Screen_X[c]); };
  auto sy = [](u32 c) { return fixed9_to_int(Coordinate_Screen_Y[c]); };
  if (n < 1) return;
  if (n < 2) {
    Graphic_Function.Put_Pixel(F->Color, sx(F->Coordinate[0]), sy(F->Coordinate[0]));
    return;
  }
  // The modulo joins the last corner back to the first. Colours 0xffff and 0xfffe act as markers
  // here, for a dotted line and for the current foreground colour.
  for (i32 k = 0; k < n; ++k) {
    u32 a = F->Coordinate[k], b = F->Coordinate[(k + 1) % n];
    if (F->Color == 0xffff)
      Graphic_Function.Dotted_Line(sx(a), sy(a), sx(b), sy(b));
    else
      Graphic_Function.Line(F->Color == 0xfffe ? Foreground_Color : F->Color, sx(a), sy(a), sx(b), sy(b));
  }
}

// Has to pass before clipping or drawing, which use the corner numbers as indexes into the
// coordinate pool.
bool frame_corners_valid(const Polygon_Frame *F) {
  if (F->Nof_Coordinates > FRAME_MAX_VERTICES) return false;
  for (i32 k = 0; k < F->Nof_Coordinates; ++k)
    if (F->Coordinate[k] >= (u32)MAX_COORDINATES) return false;
  return true;
}

}  // namespace

// Copies four corners whatever the number of sides; Nof_Coordinates tells how many of them count.
void face_to_frame(const Face *f, Polygon_Frame *F) {
  for (i32 k = 0; k < 4; ++k) {
    F->Coordinate[k] = f->Coord[k];
    for (i32 j = 0; j < 2; ++j) F->UV[k][j].Texel = f->UV[k][j].Texel;
  }
  F->Nof_Coordinates = f->Nof_Sides;
  F->Color = f->Color;
  F->Brightness = f->Brightness;
  F->Visible_Sides = f->Visible_Sides;
  F->Type = f->Type;
  F->Type_In_Use = f->Type_In_Use;
  F->Image = f->Image;
  F->Texture_Orientation = f->Orientation;
  F->Front_Facing = f->Front_Visible;
  // Two planes travel with the frame: Normal with Normal_D, and the object's own normal with its
  // distance packed into the four entries of Plane.
  for (i32 k = 0; k < 3; ++k) {
    F->Normal[k] = f->Normal[k];
    F->Plane[k] = f->Object_Normal[k];
  }
  F->Normal_D = f->Plane_D;
  F->Plane[3] = f->Object_Plane_D;
  F->Owner = (u16)f->Owner;
  for (i32 k = 0; k < 6; ++k) F->Box[k] = f->Box[k];
  F->Screen_Min_X = f->Screen_Min_X;
  F->Screen_Min_Y = f->Screen_Min_Y;
  F->Min_Z = f->Min_Z;
  F->Screen_Max_X = f->Screen_Max_X;
  F->Screen_Max_Y = f->Screen_Max_Y;
  F->Max_Z = f->Max_Z;
  F->Plane_Stamp = f->Plane_Stamp;
  F->Screen_Size = f->Screen_Size;
  F->First_Image = (u16)f->First_Image;
  F->Sequence_Flag = f->Sequence_State;
}

void draw_polygon_frame(Polygon_Frame *F) {
  if (!frame_corners_valid(F)) return;
  bool outline = false;
  if (F->Nof_Coordinates < 3) {
    F->Type_In_Use = 0;
    outline = true;
  }
  // The limit grows with the screen width: 4 at 640 pixels, 8 at 1280. Type 4 faces below it are
  // filled with their plain colour.
  i32 min_texture_size = Graphic_Width * 4 / 640;
  switch (F->Type_In_Use) {
    case 0: case 2: case 3:
      Texture_Mode = 0;
      break;
    case 1:
      if (F->Color == 0) return;
      Texture_Mode = 0;
      break;
    case 4:
      if ((i64)F->Screen_Size < min_texture_size) {
        F->Type_In_Use = 0;
        Texture_Mode = 0;
      } else {
        Texture_Mode = 1;
        setup_frame_mipmap(F);
      }
      break;
    case 5: case 6: case 10: case 11: case 12:
      Texture_Mode = 1;
      setup_frame_mipmap(F);
      break;
    // Any other type is drawn as an outline only.
    default:
      F->Type_In_Use = 0;
      outline = true;
      Texture_Mode = 0;
      break;
  }
  // Clearing the stamp makes the window clip below compute the plane unless the near clip stage
  // has already done so for this frame.
  F->Plane_Stamp = 0;
  // Near clipping goes first because projected positions, on which the window test relies, mean
  // little for corners too close to the eye.
  if (F->Nof_Coordinates >= 3 && F->Min_Z < NEAR_CLIP_Z) {
    compute_frame_plane_counted(F);
    clip_polygon_near(F);
    if (F->Nof_Coordinates == 0 || F->Nof_Coordinates > FRAME_MAX_VERTICES) return;
  }
  const Clip_Rect &r = Selected_Window.Face_Clip_Rect;
  // A polygon whose screen box lies wholly inside the window skips the clipper.
  if (F->Nof_Coordinates >= 3 && !(F->Screen_Min_X >= r.Left && F->Screen_Max_X <= r.Right &&
                                   F->Screen_Min_Y >= r.Top && F->Screen_Max_Y <= r.Bottom)) {
    if (F->Plane_Stamp != Frame_No) compute_frame_plane_counted(F);
    clip_polygon_screen(F);
    if (F->Nof_Coordinates == 0 || F->Nof_Coordinates > FRAME_MAX_VERTICES) return;
  }
  // One texel outside the texture drops the whole polygon, so the fill is not asked to read beyond
  // the image.
  if (Texture_Mode == 1) {
    i32 base = Clip_UV_Bank == 10 ? 10 : 0;
    for (i32 k = 0; k < F->Nof_Coordinates; ++k) {
      i32 u = Clip_UV[base + k][0], v = Clip_UV[base + k][1];
      if (u < 0 || u > Texture_U_Max || v < 0 || v > Texture_V_Max) return;
    }
  }
  if (outline) {
    outline_frame(F);
    return;
  }
  switch (F->Type_In_Use) {
    case 0: case 1: case 2: case 3:
      Graphic_Function.Polygon(F);
      break;
    case 4: case 10:
      if (F->Nof_Coordinates >= 3) fill_textured_frame(F);
      break;
    default: {
      // Only types 5, 6, 11 and 12 get here. With a budget of 307200, a first face of size 500
      // adds 250000 and is drawn; a second raises the sum to 500000 and is dropped, as is every
      // later large one in that frame.
      if (Face_Rendering_Library == 0 && (i64)F->Screen_Size >= Large_Face_Min_Size) {
        if (Large_Face_Budget_Frame != Frame_No) {
          Large_Face_Budget_Frame = Frame_No;
          Large_Face_Pixels = 0;
        }
        if (Large_Face_Pixels <= LARGE_FACE_BUDGET) Large_Face_Pixels += (i64)F->Screen_Size * F->Screen_Size;
        if (Large_Face_Pixels > LARGE_FACE_BUDGET) return;
      }
      if (F->Nof_Coordinates >= 3) fill_textured_frame(F);
      break;
    }
  }
}

void draw_face(Face *f) {
  if (!f) return;
  i32 t = f->Type_In_Use;
  u32 owner = (u16)f->Owner;
  // An object with shading off overrides everything else; next comes the face type, and only then
  // Lighting_Mode.
  if (owner < (u32)MAX_OBJECTS && Object_Shading[owner] == 0)
    Shading_Mode = 0;
  else if (shadeless_type(t))
    Shading_Mode = 0;
  else
    Shading_Mode = (Lighting_Mode == 1 || Lighting_Mode == 2) ? 2 : (Lighting_Mode == 3 || Lighting_Mode == 4) ? 4 : 0;
  if (f->Screen_Size <= 2 && (t == 0 || t == 4 || t == 10)) {
    draw_face_pixels(f);
    return;
  }
  Polygon_Frame frame;
  face_to_frame(f, &frame);
  // With a shade per corner, a four-sided face is drawn as triangles 0-1-2 and 0-2-3, so each
  // piece blends just three shades.
  if (Shading_Mode == 4 && frame.Type_In_Use != 13 && frame.Nof_Coordinates > 3) {
    i32 sides = std::min<i32>(f->Nof_Sides, 4);
    for (i32 k = 0; k + 3 <= sides && Quit_Flag != 1; ++k) {
      if (k > 0) face_to_frame(f, &frame);
      const i32 pick[3] = {0, k + 1, k + 2};
      // Each triangle is a copy, so type changes and clipping in one do not reach the next. It
      // keeps the whole face's screen box and depth range, which decide whether it is clipped.
      Polygon_Frame fan = frame;
      for (i32 j = 0; j < 3; ++j) {
        fan.Coordinate[j] = frame.Coordinate[pick[j]];
        fan.UV[j][0] = frame.UV[pick[j]][0];
        fan.UV[j][1] = frame.UV[pick[j]][1];
      }
      fan.Nof_Coordinates = 3;
      draw_polygon_frame(&fan);
    }
    return;
  }
  draw_polygon_frame(&frame);
}
