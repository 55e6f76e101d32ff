#include "graphics/raster.h"

#include <algorithm>

#include "graphics/imagedraw.h"
#include "graphics/library.h"
#include "platform/display.h"
#include "platform/neighbours.h"

namespace {

constexpr i32 NOF_VERTEX_ARRAY = 49000;
constexpr i32 MAX_SHADE = 511;

// One edge of the polygon being walked. Positions are 64-bit so that a
// damaged vertex can never overflow the walk.
struct Edge {
  i32 start, end;        // positions in the frame's vertex list
  i64 x, x_step;         // 16.16
  i64 end_row;           // 23.9
  i32 shade[3], shade_step[3];  // 10.22
  i32 u, v, du, dv;      // 20.12
};

struct Polygon_State {
  i32 n;
  i32 x[FRAME_MAX_VERTICES], y[FRAME_MAX_VERTICES];
  i32 shade[FRAME_MAX_VERTICES][3];
  i32 u[FRAME_MAX_VERTICES], v[FRAME_MAX_VERTICES];
  i64 row;               // 23.9
  bool done;
  u16 color;
  i32 flat_shade;
  u8 type;
  bool gouraud, textured;
  Edge a, b;
};

Polygon_State P;

inline i64 pix9(i64 v) { return (v >> 9) + ((v >> 8) & 1); }
inline i64 pix16(i64 v) { return (v >> 16) + ((v >> 15) & 1); }

inline i32 saturate32(i64 v) {
  if (v > 0x7fffffff) return 0x7fffffff;
  if (v < -0x7fffffff) return -0x7fffffff;
  return (i32)v;
}

inline u16 lit(u16 c, i32 r, i32 g, i32 b) {
  return (u16)(Shade_Red[Pixel_Red8[c] + r] | Shade_Green[Pixel_Green8[c] + g] |
               Shade_Blue[Pixel_Blue8[c] + b]);
}

inline u16 *row_pixels(i64 row) { return (u16 *)(Graphic_Buffer + Row_Offset[row]); }

bool row_outside(i64 row) { return row < 0 || row >= Graphic_Height || !Graphic_Buffer; }

// Table look-ups per pixel: the scalar loop beats the emulated gathers
// that the vectoriser would make of it.
#if defined(__GNUC__) && !defined(__clang__)
#define KV_SCALAR_LOOP __attribute__((optimize("no-tree-vectorize")))
#else
#define KV_SCALAR_LOOP
#endif

KV_SCALAR_LOOP void shaded_color_loop(u16 *d, i64 n, u16 color, const i32 *s, const i32 *step) {
  const i32 *tr = Shade_Red + Pixel_Red8[color], *tg = Shade_Green + Pixel_Green8[color];
  const i32 *tb = Shade_Blue + Pixel_Blue8[color];
  i32 r = s[0], g = s[1], b = s[2];
  const i32 dr = step[0], dg = step[1], db = step[2];
  for (i64 i = 0; i < n; ++i) {
    r += dr;
    g += dg;
    b += db;
    d[i] = (u16)(tr[r >> 22] | tg[g >> 22] | tb[b >> 22]);
  }
}

// Pixels left..right of a row, x_a's end taking shade_a; the span is cut to
// the output, the shades keep their steps over the whole span.
void color_span(u16 color, i64 row, i64 x_a, i64 x_b, const i32 *shade_a, const i32 *shade_b) {
  if (row_outside(row)) return;
  const i32 *sl = shade_a, *sr = shade_b;
  i64 left = x_a, right = x_b;
  if (x_b < x_a) {
    std::swap(left, right);
    std::swap(sl, sr);
  }
  if (right < 0 || left >= Graphic_Width) return;
  i64 count = right - left + 1;
  i64 first = left < 0 ? -left : 0;            // pixels cut on the left
  i64 last = std::min<i64>(count, Graphic_Width - left);  // pixels up to the right edge
  u16 *d = row_pixels(row) + (left + first);
  i64 n = last - first;
  if (P.type == 2) {
    i32 cr = Pixel_Red8[color], cg = Pixel_Green8[color], cb = Pixel_Blue8[color];
    for (i64 i = 0; i < n; ++i) {
      u16 p = d[i];
      d[i] = (u16)(Shade_Red[cr + Pixel_Red8[p]] | Shade_Green[cg + Pixel_Green8[p]] |
                   Shade_Blue[cb + Pixel_Blue8[p]]);
    }
  } else if (Shading_Mode == 4) {
    i32 step[3], s[3];
    for (i32 k = 0; k < 3; ++k) {
      step[k] = (i32)((i64)(((sr[k] - sl[k]) >> 22) << 22) / count);
      s[k] = (i32)(sl[k] + first * step[k]);
    }
    shaded_color_loop(d, n, color, s, step);
  } else {
    std::fill(d, d + n, lit(color, P.flat_shade, P.flat_shade, P.flat_shade));
  }
}

enum Texel_Op { OP_ADD, OP_GLASS_SHADED, OP_LIT_SHADED, OP_KEY, OP_LIT_FLAT };

template <Texel_Op OP, bool SAFE>
KV_SCALAR_LOOP void texel_loop(u16 *d, i32 n, i64 u, i64 v, i32 du, i32 dv, const i32 *s0, const i32 *ds) {
  const u16 *tex = Texture_Pixels;
  const i64 w = Texture_Width;
  const i64 max_u = Texture_Width - 1, max_v = Texture_Height - 1;
  i32 s[3] = {s0[0], s0[1], s0[2]};
  const i32 flat = P.flat_shade;
  for (i32 i = 0; i < n; ++i) {
    u16 t;
    if constexpr (SAFE) {
      t = tex[(v >> 12) * w + (u >> 12)];
    } else {
      t = tex[std::clamp<i64>(v >> 12, 0, max_v) * w + std::clamp<i64>(u >> 12, 0, max_u)];
    }
    u += du;
    v += dv;
    if constexpr (OP == OP_GLASS_SHADED || OP == OP_LIT_SHADED) {
      s[0] += ds[0];
      s[1] += ds[1];
      s[2] += ds[2];
    }
    if constexpr (OP == OP_ADD) {
      if (t == 0) continue;
      u16 p = d[i];
      d[i] = (u16)(Shade_Red[Pixel_Red8[t] + Pixel_Red8[p] + 256] |
                   Shade_Green[Pixel_Green8[t] + Pixel_Green8[p] + 256] |
                   Shade_Blue[Pixel_Blue8[t] + Pixel_Blue8[p] + 256]);
    } else if constexpr (OP == OP_GLASS_SHADED) {
      i32 r = std::clamp((Pixel_Red8[t] + (s[0] >> 22) - 256) >> 3, 0, 31);
      i32 g = std::clamp((Pixel_Green8[t] + (s[1] >> 22) - 256) >> 3, 0, 31);
      i32 b = std::clamp((Pixel_Blue8[t] + (s[2] >> 22) - 256) >> 3, 0, 31);
      d[i] = (u16)((r << Red_Shift) | (g << Green_Shift) | (b << Blue_Shift));
    } else if constexpr (OP == OP_LIT_SHADED) {
      d[i] = lit(t, s[0] >> 22, s[1] >> 22, s[2] >> 22);
    } else if constexpr (OP == OP_KEY) {
      if (t != 0) d[i] = t;
    } else {
      d[i] = lit(t, flat, flat, flat);
    }
  }
}

template <Texel_Op OP>
void texel_span(bool safe, u16 *d, i32 n, i64 u, i64 v, i32 du, i32 dv, const i32 *s, const i32 *ds) {
  if (safe)
    texel_loop<OP, true>(d, n, u, v, du, dv, s, ds);
  else
    texel_loop<OP, false>(d, n, u, v, du, dv, s, ds);
}

// One textured span: the smaller x is the left end (x_a on a tie); spans
// not wholly inside the output are left out.
void texture_span(i64 row, i64 x_b, i64 x_a, i32 u_b, i32 v_b, i32 u_a, i32 v_a, const i32 *shade_b,
                  const i32 *shade_a) {
  if (row_outside(row) || !Texture_Pixels || Texture_Width <= 0 || Texture_Height <= 0) return;
  i64 left = x_a, right = x_b;
  i32 ul = u_a, vl = v_a, ur = u_b, vr = v_b;
  const i32 *sl = shade_a, *sr = shade_b;
  if (x_b < x_a) {
    std::swap(left, right);
    std::swap(ul, ur);
    std::swap(vl, vr);
    std::swap(sl, sr);
  }
  if (left < 0 || right >= Graphic_Width) return;
  i32 width = (i32)(right - left), count = width + 1;
  i32 du = 0, dv = 0;
  if (width != 0) {
    du = div_saturate(saturate32((i64)ur - ul), width);
    dv = div_saturate(saturate32((i64)vr - vl), width);
  }
  // The coordinates run linearly, so both ends inside the texture keep
  // every texel of the span inside it.
  i64 u_end = (i64)ul + (i64)width * du, v_end = (i64)vl + (i64)width * dv;
  i64 lim_u = (i64)Texture_Width << 12, lim_v = (i64)Texture_Height << 12;
  bool safe = ul >= 0 && vl >= 0 && u_end >= 0 && v_end >= 0 && ul < lim_u && u_end < lim_u &&
              vl < lim_v && v_end < lim_v;
  i32 s[3], ds[3] = {0, 0, 0};
  for (i32 k = 0; k < 3; ++k) {
    s[k] = sl[k];
    ds[k] = (i32)((i64)(((sr[k] - sl[k]) >> 22) << 22) / count);
  }
  u16 *d = row_pixels(row) + left;
  u8 type = P.type;
  bool additive = type == 6 || type == 12, glass = type == 5 || type == 11;
  if (additive)
    texel_span<OP_ADD>(safe, d, count, ul, vl, du, dv, s, ds);
  else if (Shading_Mode == 4)
    (glass ? texel_span<OP_GLASS_SHADED> : texel_span<OP_LIT_SHADED>)(safe, d, count, ul, vl, du, dv, s, ds);
  else
    (glass ? texel_span<OP_KEY> : texel_span<OP_LIT_FLAT>)(safe, d, count, ul, vl, du, dv, s, ds);
}

// A horizontal edge between list positions i and j, drawn on the current row.
void edge_span(i32 i, i32 j) {
  i64 row = pix9(P.row);
  if (P.textured)
    texture_span(row, pix9(P.x[j]), pix9(P.x[i]), P.u[j], P.v[j], P.u[i], P.v[i], P.shade[j], P.shade[i]);
  else
    color_span(P.color, row, pix9(P.x[i]), pix9(P.x[j]), P.shade[i], P.shade[j]);
}

// Moves an edge on to its next vertex until it spans a pixel row; false
// when the polygon is finished.
bool advance_edge(Edge &e, const Edge &other, i32 dir) {
  while (pix9(e.end_row) <= pix9(P.row)) {
    if (P.done) return false;
    e.start = e.end;
    e.end = (e.end + dir + P.n) % P.n;
    if (e.end == other.end) P.done = true;
    e.x = (i64)P.x[e.start] << 7;
    e.end_row = P.y[e.end];
    for (i32 k = 0; k < 3; ++k) e.shade[k] = P.shade[e.start][k];
    e.u = P.u[e.start];
    e.v = P.v[e.start];
    i64 dy = pix9(e.end_row) - pix9(P.row);
    if (dy <= 0) {
      edge_span(e.start, e.end);
      continue;
    }
    i64 dx = ((i64)P.x[e.end] - P.x[e.start]) << 7;
    e.x_step = dx / dy;
    for (i32 k = 0; k < 3; ++k) e.shade_step[k] = (i32)((i64)(P.shade[e.end][k] - e.shade[k]) / dy);
    e.du = div_saturate(saturate32((i64)P.u[e.end] - e.u), (i32)std::min<i64>(dy, 0x7fffffff));
    e.dv = div_saturate(saturate32((i64)P.v[e.end] - e.v), (i32)std::min<i64>(dy, 0x7fffffff));
  }
  return true;
}

}  // namespace

i32 div_saturate(i32 a, i32 b) {
  if (a == 0) return 0;
  if (b == 0) return a < 0 ? (i32)0x80000001 : 0x7fffffff;
  return saturate32((i64)a / b);
}

i32 edge_x_step(i32 x_from, i32 x_to, i32 row_from, i32 row_to) {
  i64 dx = (i64)x_to - x_from;
  i64 dy = pix9((u32)row_to) - pix9((u32)row_from);
  if (dx == 0 || dy == 0) return 0;
  return saturate32((dx << 7) / dy);
}

void fill_color_span(u16 color, i32 row, i32 x1, i32 x2) {
  color_span(color, row, x1, x2, P.a.shade, P.b.shade);
}

void fill_spans(Polygon_Frame *, i32 row, i32 x_b, i32 x_a) {
  texture_span(row, x_b, x_a, P.b.u, P.b.v, P.a.u, P.a.v, P.b.shade, P.a.shade);
}

void draw_polygon(Polygon_Frame *frame) {
  if (!frame || !Graphic_Buffer) return;
  i32 n = frame->Nof_Coordinates;
  if (n < 1 || n > FRAME_MAX_VERTICES) return;
  P.n = n;
  P.color = frame->Color;
  P.flat_shade = std::min<i32>(frame->Brightness, MAX_SHADE);
  P.type = frame->Type_In_Use;
  P.gouraud = Shading_Mode == 4;
  P.textured = Texture_Mode == 1;
  i32 base = Texel_Bank_Base == 10 ? 10 : 0;
  i32 top = 0;
  for (i32 k = 0; k < n; ++k) {
    u32 c = frame->Coordinate[k];
    if (c >= (u32)NOF_VERTEX_ARRAY) return;
    // Coordinates are non-negative after clipping; anything else is read
    // as the large unsigned number it is and falls below the output.
    P.x[k] = Vertex_Screen_X[c];
    P.y[k] = Vertex_Screen_Y[c];
    for (i32 j = 0; j < 3; ++j) P.shade[k][j] = std::min<i32>(Coordinate_Shade[c][j], MAX_SHADE) << 22;
    P.u[k] = Texel_Bank[base + k][0];
    P.v[k] = Texel_Bank[base + k][1];
    if ((u32)P.y[k] < (u32)P.y[top]) top = k;
  }
  for (i32 k = 0; k < n; ++k) {
    P.x[k] = (i32)std::min<u32>((u32)P.x[k], 0x7fffffffu);
    P.y[k] = (i32)std::min<u32>((u32)P.y[k], 0x7fffffffu);
  }
  if (!P.gouraud)
    for (i32 k = 0; k < n; ++k) P.shade[k][0] = P.shade[k][1] = P.shade[k][2] = P.flat_shade << 22;
  P.done = false;
  P.row = P.y[top];
  P.a = Edge{};
  P.b = Edge{};
  P.a.start = P.a.end = P.b.start = P.b.end = top;
  P.a.end_row = P.b.end_row = P.row;
  for (;;) {
    if (!advance_edge(P.a, P.b, 1)) return;
    if (!advance_edge(P.b, P.a, -1)) return;
    for (i32 k = 0; k < 3; ++k) {
      P.a.shade[k] += P.a.shade_step[k];
      P.b.shade[k] += P.b.shade_step[k];
    }
    P.b.x += P.b.x_step;
    P.row += 512;
    P.a.x += P.a.x_step;
    i64 row = pix9(P.row);
    if (row >= Graphic_Height) return;  // rows only go down from here
    if (P.textured) {
      P.a.u += P.a.du;
      P.a.v += P.a.dv;
      P.b.u += P.b.du;
      P.b.v += P.b.dv;
      texture_span(row, pix16(P.b.x), pix16(P.a.x), P.b.u, P.b.v, P.a.u, P.a.v, P.b.shade, P.a.shade);
    } else {
      color_span(P.color, row, pix16(P.a.x), pix16(P.b.x), P.a.shade, P.b.shade);
    }
  }
}
