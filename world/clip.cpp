/*
 * Cuts polygons first to the near plane in view space, then to the window's face rectangle on the
 * screen, and tells which faces are turned to the viewer. Both cuts copy the frame's corners from
 * the shared coordinate arrays into local lists, walk the edges there, and write the result back
 * to slots 0..n-1. Those slots are shared by every clipped frame, so storing the next one
 * overwrites the corners of the one before. Clip_UV_Bank tells where the current texels start, at
 * 0 or 10: the near cut switches it, the screen cut keeps it. The near cut has to come first,
 * because the screen cut relies on projected positions.
 */
#include "world/clip.h"

#include <cmath>

#include "core/fixed.h"
#include "graphics/dispatch.h"
#include "graphics/draw2d.h"
#include "graphics/imagedraw.h"
#include "graphics/update.h"
#include "world/d3ddraw.h"
#include "world/pools.h"
#include "world/sort.h"

namespace {

// Sutherland-Hodgman gains at most one corner per edge of its input; a
// pass never holds more than twice the frame's limit, and a result beyond
// the limit is dropped whole.
constexpr i32 PASS_MAX = 2 * FRAME_MAX_VERTICES;

struct Clip_Vertex {
  i32 x, y;          // 23.9 screen
  f32 view[3];
  i32 iview[3];
  i32 shade[3];
  i32 u, v;
};

// Not a number gives 0 and values out of range saturate, since a plain cast of either is undefined
// in C++.
i32 float_to_i32(f64 f) {
  if (!(f == f)) return 0;
  if (f >= 2147483647.0) return FIXED_SAT_MAX;
  if (f <= -2147483647.0) return FIXED_SAT_MIN;
  return (i32)f;
}

// The fraction t is 2.30 fixed point, 1 << 30 being the whole way: p = 100, q = 300 and t = 1 <<
// 29 give 200.
i32 lerp(i32 p, i32 q, i32 t) { return sat_add(p, mul_2_30(sat_sub(q, p), t)); }

// Reads the frame's corners into a local list (so that writing the scratch
// slots can never change an input) and renumbers the frame.
i32 load_frame(const Polygon_Frame *frame, i32 bank, Clip_Vertex *out) {
  i32 n = frame->Nof_Coordinates;
  // Both callers treat the -1 for a frame with too many corners or a bad index like an empty
  // frame, and set its corner count to 0.
  if (n > FRAME_MAX_VERTICES) return -1;
  for (i32 k = 0; k < n; ++k) {
    u32 c = frame->Coordinate[k];
    if (c >= (u32)MAX_COORDINATES) return -1;
    Clip_Vertex &v = out[k];
    v.x = Coordinate_Screen_X[c];
    v.y = Coordinate_Screen_Y[c];
    v.iview[0] = Coordinate_View_X[c];
    v.iview[1] = Coordinate_View_Y[c];
    v.iview[2] = Coordinate_View_Z[c];
    for (i32 j = 0; j < 3; ++j) {
      v.view[j] = (f32)v.iview[j];
      v.shade[j] = Coordinate_Shade[c][j];
    }
    // Texels go by the corner's place in the frame, not by its coordinate index, so two faces
    // sharing a coordinate can map it differently.
    v.u = Clip_UV[bank + k][0];
    v.v = Clip_UV[bank + k][1];
  }
  return n;
}

void store_frame(Polygon_Frame *frame, i32 bank, const Clip_Vertex *in, i32 n) {
  // Too many corners empty the frame; cutting the list short instead would change the polygon's
  // shape.
  if (n > FRAME_MAX_VERTICES) n = 0;
  frame->Nof_Coordinates = (u8)n;
  for (i32 k = 0; k < n; ++k) {
    const Clip_Vertex &v = in[k];
    frame->Coordinate[k] = (u32)k;
    Coordinate_Screen_X[k] = v.x;
    Coordinate_Screen_Y[k] = v.y;
    Coordinate_View_X[k] = v.iview[0];
    Coordinate_View_Y[k] = v.iview[1];
    Coordinate_View_Z[k] = v.iview[2];
    for (i32 j = 0; j < 3; ++j) Coordinate_Shade[k][j] = (u16)v.shade[j];
    Clip_UV[bank + k][0] = v.u;
    Clip_UV[bank + k][1] = v.v;
  }
}

// The near-plane crossing between base p and the other corner q.
Clip_Vertex near_crossing(const Clip_Vertex &p, const Clip_Vertex &q) {
  // Both calls pass the visible corner as p, so an edge shared by two faces gives the same
  // crossing whichever way each face runs along it. With p at z = 30 and q at z = -10, t is (10 -
  // 30) / (-10 - 30) = 0.5.
  i32 t = ratio_2_30(NEAR_CLIP_Z - p.iview[2], sat_sub(q.iview[2], p.iview[2]));
  Clip_Vertex c = p;
  c.iview[0] = lerp(p.iview[0], q.iview[0], t);
  c.iview[1] = lerp(p.iview[1], q.iview[1], t);
  // Set exactly rather than interpolated, so that rounding cannot leave the corner in front of the
  // plane. The screen position copied from p is stale until clip_polygon_near projects it again.
  c.iview[2] = NEAR_CLIP_Z;
  for (i32 j = 0; j < 3; ++j) c.shade[j] = lerp(p.shade[j], q.shade[j], t);
  c.u = lerp(p.u, q.u, t);
  c.v = lerp(p.v, q.v, t);
  return c;
}

struct Screen_Plane {
  f32 a, b, c, d;
};

// A crossing of a screen edge: its position, its view position on the
// face's plane and the attributes in proportion along the edge in space.
Clip_Vertex screen_crossing(const Clip_Vertex &p, const Clip_Vertex &q, i32 edge, bool vertical,
                            const Screen_Plane &pl) {
  Clip_Vertex c = p;
  if (vertical) {
    c.x = edge;
    c.y = sat_add(p.y, clip_offset(sat_sub(edge, p.x), (f32)clip_slope(sat_sub(q.y, p.y), sat_sub(q.x, p.x))));
  } else {
    c.y = edge;
    c.x = sat_add(p.x, clip_offset(sat_sub(edge, p.y), (f32)clip_slope(sat_sub(q.x, p.x), sat_sub(q.y, p.y))));
  }
  // The ray from the eye through this pixel is (xc, yc, Projection_Scale), with 23.9 positions
  // turned into pixels and y turned upward. Putting k times the ray into the plane a*x + b*y + c*z
  // + d = 0 gives k = d / den. A ray parallel to the plane has den 0 and takes k = 0.
  f32 xc = (f32)sat_sub(c.x, Selected_Window.Center_X_9) / 512.0f;
  f32 yc = (f32)sat_sub(Selected_Window.Center_Y_9, c.y) / 512.0f;
  f32 den = -(pl.a * xc + pl.b * yc + pl.c * (f32)Projection_Scale);
  f32 k = den == 0.0f ? 0.0f : pl.d / den;
  c.view[0] = xc * k;
  c.view[1] = yc * k;
  c.view[2] = (f32)Projection_Scale * k;
  i32 dc[3], dq[3];
  for (i32 j = 0; j < 3; ++j) {
    dc[j] = float_to_i32((f64)c.view[j] - p.view[j]);
    dq[j] = float_to_i32((f64)q.view[j] - p.view[j]);
    c.iview[j] = float_to_i32(c.view[j]);
  }
  // The fraction is measured in space, not on the screen, so shades and texels stay right in
  // perspective. The axis on which the edge is longest gives the most exact ratio.
  i32 axis = 0;
  for (i32 j = 1; j < 3; ++j)
    if (std::abs((i64)dq[j]) > std::abs((i64)dq[axis])) axis = j;
  i32 t = ratio_2_30(dc[axis], dq[axis]);
  for (i32 j = 0; j < 3; ++j) c.shade[j] = lerp(p.shade[j], q.shade[j], t);
  c.u = q.u == p.u ? p.u : lerp(p.u, q.u, t);
  c.v = q.v == p.v ? p.v : lerp(p.v, q.v, t);
  return c;
}

}  // namespace

void init_clip_module() {}
void end_clip_module() {}

// An edge without extent along b gives slope 0, so the crossing keeps the other coordinate of its
// first corner.
f64 clip_slope(i32 a, i32 b) { return b == 0 ? 0.0 : (f64)a / (f64)b; }

i32 clip_offset(i32 a, f32 f) { return float_to_i32((f64)((f32)a * f)); }

void clip_polygon_near(Polygon_Frame *frame) {
  // The texels are read from the old bank and written to the other one, and Clip_UV_Bank has
  // switched even when the frame turns out empty.
  i32 old_bank = Clip_UV_Bank == 10 ? 10 : 0, new_bank = 10 - old_bank;
  Clip_UV_Bank = new_bank;
  Clip_Vertex in[FRAME_MAX_VERTICES], out[PASS_MAX];
  i32 n = load_frame(frame, old_bank, in);
  if (n <= 0) {
    frame->Nof_Coordinates = 0;
    return;
  }
  i32 k = 0;
  // Starting with prev at the last corner makes the closing edge count too. For a triangle A, B, C
  // with only C cut off, the output is the crossing on CA, A, B, then the crossing on BC: four
  // corners.
  for (i32 i = 0, prev = n - 1; i < n; prev = i++) {
    const Clip_Vertex &p = in[prev], &c = in[i];
    bool p_in = p.iview[2] >= NEAR_CLIP_Z, c_in = c.iview[2] >= NEAR_CLIP_Z;
    if (p_in && !c_in) {
      out[k++] = near_crossing(p, c);
    } else if (!p_in && c_in) {
      out[k++] = near_crossing(c, p);
      out[k++] = c;
    } else if (p_in) {
      out[k++] = c;
    }
  }
  // Every corner has z >= 10 by now, so the projection never divides by zero or a negative depth.
  for (i32 i = 0; i < k; ++i) {
    out[i].x = sat_add(Selected_Window.Center_X_9, project_coordinate_9(out[i].iview[0], out[i].iview[2]));
    out[i].y = sat_sub(Selected_Window.Center_Y_9, project_coordinate_9(out[i].iview[1], out[i].iview[2]));
  }
  store_frame(frame, new_bank, out, k);
  if (Face_Rendering_Library == 1) compute_clip_vertex_data(frame);
}

void clip_polygon_screen(Polygon_Frame *frame) {
  i32 start_bank = Clip_UV_Bank == 10 ? 10 : 0;
  // The normal is 2.30 fixed point and its distance has five fraction bits, so a Normal_D of 320
  // means 10.
  Screen_Plane pl = {(f32)frame->Normal[0] / 1073741824.0f, (f32)frame->Normal[1] / 1073741824.0f,
                     (f32)frame->Normal[2] / 1073741824.0f, (f32)frame->Normal_D / 32.0f};
  Clip_Vertex a[PASS_MAX], b[PASS_MAX];
  i32 n = load_frame(frame, start_bank, a);
  if (n <= 0) {
    frame->Nof_Coordinates = 0;
    return;
  }
  const Clip_Rect &r = Selected_Window.Face_Clip_Rect;
  Clip_Vertex *src = a, *dst = b;
  // The passes cut at left, right, top and bottom in turn. Each starts with at most
  // FRAME_MAX_VERTICES corners, which is why PASS_MAX is enough for its output.
  for (i32 pass = 0; pass < 4 && n > 0; ++pass) {
    bool vertical = pass < 2;
    i32 edge = pass == 0 ? r.Left : pass == 1 ? r.Right : pass == 2 ? r.Top : r.Bottom;
    auto inside = [&](const Clip_Vertex &v) {
      i32 s = vertical ? v.x : v.y;
      // Odd passes are the right and bottom edges and keep the smaller side; a corner exactly on
      // an edge counts as inside.
      return (pass & 1) ? s <= edge : s >= edge;
    };
    i32 k = 0;
    for (i32 i = 0, prev = n - 1; i < n; prev = i++) {
      const Clip_Vertex &p = src[prev], &c = src[i];
      bool p_in = inside(p), c_in = inside(c);
      if (p_in && !c_in) {
        dst[k++] = screen_crossing(p, c, edge, vertical, pl);
      } else if (!p_in && c_in) {
        dst[k++] = screen_crossing(c, p, edge, vertical, pl);
        dst[k++] = c;
      } else if (p_in) {
        dst[k++] = c;
      }
    }
    n = k > FRAME_MAX_VERTICES ? 0 : k;
    // After the swap src is the newest list, so it also holds the right one when the loop stops
    // early.
    std::swap(src, dst);
  }
  Clip_UV_Bank = start_bank;
  store_frame(frame, start_bank, src, n);
  if (Face_Rendering_Library == 1) compute_clip_vertex_data(frame);
}

i32 polygon_faces_viewer(Face *face) {
  if (!face || face->Nof_Sides < 3) return 0;
  // Only with the whole face beyond the near plane are its screen positions usable; otherwise the
  // plane test decides.
  if (face->Min_Z >= NEAR_CLIP_Z) {
    for (i32 k = 0; k < 3; ++k)
      if (face->Coord[k] >= (u32)MAX_COORDINATES) return 0;
    auto px = [&](i32 k) { return fixed9_to_int(Coordinate_Screen_X[face->Coord[k]]); };
    auto py = [&](i32 k) { return fixed9_to_int(Coordinate_Screen_Y[face->Coord[k]]); };
    i32 dx1 = sat_sub(px(1), px(0)), dy1 = sat_sub(py(1), py(0));
    i32 dx2 = sat_sub(px(2), px(1)), dy2 = sat_sub(py(2), py(1));
    // Front faces run counter-clockwise on the screen (y down), which is
    // the side the face plane's normal points away from: the same answer
    // the plane test gives near the camera.
    return sat_mul(dx1, dy2) < sat_mul(dy1, dx2) ? 1 : 0;
  }
  return face_plane_front_test(face);
}
