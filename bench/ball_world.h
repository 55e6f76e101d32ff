// The whole-frame benchmarks' world: a 10 x 10 wall of balls of 50 faces
// each filling a 640 x 480 screen in front of the camera at the origin,
// drawn by the software library into the given frame.
#pragma once
#include <cmath>
#include <vector>

#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/update.h"
#include "platform/display.h"
#include "platform/video.h"
#include "world/lighting.h"
#include "world/objects.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/trees.h"

namespace ball_world {

constexpr i32 W = 640, H = 480;
constexpr i32 ROWS = 10, COLUMNS = 10;   // 100 objects
constexpr i32 SLICES = 10, BANDS = 5;    // 50 faces each

// A ball of SLICES x BANDS faces: triangles at the poles, quadrilaterals
// between, one-sided, corners counter-clockwise seen from outside.
inline void add_ball(i32 cx, i32 cy, i32 cz, i32 radius, u16 color) {
  i32 o = (i32)Nof_Universe_Object++;
  init_object_defaults(o);
  i32 first = (i32)Nof_Universe_Coordinate;
  i32 nof = 2 + SLICES * (BANDS - 1);
  auto set = [&](i32 c, f64 x, f64 y, f64 z) {
    reset_coordinate(first + c);   // neutral vertex light
    i32 *l = Local_Coordinate[first + c], *u = Universe_Coordinate[first + c];
    l[0] = u[0] = (i32)std::lround(x);
    l[1] = u[1] = (i32)std::lround(y);
    l[2] = u[2] = (i32)std::lround(z);
  };
  set(0, 0, radius, 0);
  set(1, 0, -radius, 0);
  for (i32 b = 1; b < BANDS; ++b)
    for (i32 s = 0; s < SLICES; ++s) {
      f64 t = M_PI * b / BANDS, p = 2 * M_PI * s / SLICES;
      set(2 + (b - 1) * SLICES + s, radius * std::sin(t) * std::cos(p), radius * std::cos(t),
          radius * std::sin(t) * std::sin(p));
    }
  set(nof, 0, 0, 0);
  auto ring = [&](i32 b, i32 s) { return (u32)(first + 2 + (b - 1) * SLICES + (s % SLICES)); };
  i32 face = (i32)Nof_Universe_Face;
  for (i32 b = 0; b < BANDS; ++b)
    for (i32 s = 0; s < SLICES; ++s) {
      Face &f = Universe_Face[face++];
      f = Face{};
      f.Owner = (i16)o;
      f.Color = color;
      f.Brightness = 256;
      f.Reduced_Size = 32;
      if (b == 0) {
        f.Nof_Sides = 3;
        f.Coord[0] = (u32)first;
        f.Coord[1] = ring(1, s);
        f.Coord[2] = ring(1, s + 1);
      } else if (b == BANDS - 1) {
        f.Nof_Sides = 3;
        f.Coord[0] = (u32)(first + 1);
        f.Coord[1] = ring(b, s + 1);
        f.Coord[2] = ring(b, s);
      } else {
        f.Nof_Sides = 4;
        f.Coord[0] = ring(b, s);
        f.Coord[1] = ring(b + 1, s);
        f.Coord[2] = ring(b + 1, s + 1);
        f.Coord[3] = ring(b, s + 1);
      }
    }
  Face &avg = Universe_Face[face++];
  avg = Face{};
  avg.Owner = (i16)o;
  avg.Color = color;
  avg.Nof_Sides = 1;
  avg.Visible_Sides = 1;
  avg.Coord[0] = (u32)(first + nof);
  Object_First_Coord[o] = first;
  Object_Nof_Coord[o] = nof;
  Object_First_Face[o] = (i32)Nof_Universe_Face;
  Object_Nof_Face[o] = SLICES * BANDS;
  Nof_Universe_Coordinate += (u32)nof + 1;
  Nof_Universe_Face = (u32)face;
  Write_Position[o][0] = cx;
  Write_Position[o][1] = cy;
  Write_Position[o][2] = cz;
  Write_Rayon[o] = radius;
  Object_Active[o] = 1;
  Object_Shading[o] = 1;
  Object_Point_Size[o] = 0;
  Object_Type_No[o] = 10;
  for (i32 k = 0; k < 9; ++k) Object_Matrix[o][k] = k % 4 == 0 ? 0x40000000 : 0;
}

// The world and the output, the screen the given frame.
inline void build(std::vector<u16> &screen) {
  Red_Shift = 10;
  Green_Shift = 5;
  Blue_Shift = 0;
  build_color_tables();
  set_graphic_output((u8 *)screen.data(), W, H, W * 2);
  set_window(5, 0, 0, 0, W, H, 0);
  select_window(5);
  Projection_Scale = W / 2;
  Projection_Scale_9 = Projection_Scale << 9;
  Min_Object_Screen_Size = 2;
  compute_screen_shape(W, H);
  set_rendering_library(0);
  reset_object_world();
  for (i32 o = 0; o < 2; ++o) init_object_defaults(o);
  Nof_Universe_Object = 2;
  for (i32 k = 0; k < 9; ++k) Camera_Matrix[k] = Camera_Inverse_Matrix[k] = k % 4 == 0 ? 0x40000000 : 0;
  const i32 eye[3] = {0, 0, 0};
  set_camera_position(eye);
  // A 10 x 10 wall of balls filling the screen, each about 60 pixels wide,
  // overlapping their neighbours a little.
  for (i32 r = 0; r < ROWS; ++r)
    for (i32 c = 0; c < COLUMNS; ++c) {
      i32 x = (c - COLUMNS / 2) * 440 + 220, y = (r - ROWS / 2) * 330 + 165, z = 3000 + 100 * ((r + c) % 3);
      add_ball(x, y, z, 280, (u16)((c * 3) << 10 | (r * 3) << 5 | 15));
    }
  // lit as a loaded world is: every object its ambient
  relight_world(2, (i32)Nof_Universe_Object - 1);
}

}  // namespace ball_world
