#include "graphics/raster.h"

#include <algorithm>
#include <cstdint>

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

// The 8-bit component of a pixel, as Pixel_Red8 and its kin hold it, but
// computed: the 64K-entry tables would crowd the cache in every span loop.
inline i32 ch8(u32 c, i32 shift) { return (i32)(((c >> shift) & 31u) << 3); }

// One brightness for every pixel: the shaded value of each 5-bit
// component, looked up once per polygon.
struct Flat_Lut {
  i32 r[32], g[32], b[32];
};

void build_flat_lut(Flat_Lut &t, i32 shade) {
  for (i32 k = 0; k < 32; ++k) {
    t.r[k] = Shade_Red[(k << 3) + shade];
    t.g[k] = Shade_Green[(k << 3) + shade];
    t.b[k] = Shade_Blue[(k << 3) + shade];
  }
}

// a / d truncated toward zero, as the division gives it, for |a| < 2^31 and
// 1 <= d: by d's reciprocal for the short spans and edges that dominate a
// frame of small faces (exact: with k = 42, |a| x (m d - 2^k) < 2^k).
constexpr i32 RECIP_MAX = 2048;
struct Reciprocals {
  u64 m[RECIP_MAX + 1];
  Reciprocals() {
    m[0] = 0;
    for (u64 d = 1; d <= RECIP_MAX; ++d) m[d] = ((1ull << 42) + d - 1) / d;
  }
};
const Reciprocals Recip;

inline i32 div_trunc(i32 a, i64 d) {
  if (d > RECIP_MAX) return (i32)((i64)a / d);
  const u64 x = a < 0 ? (u64)(-(i64)a) : (u64)a;
  const i64 q = (i64)(u64)(((unsigned __int128)x * Recip.m[d]) >> 42);
  return (i32)(a < 0 ? -q : q);
}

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
  Flat_Lut flat;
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


inline u16 *row_pixels(i64 row) { return (u16 *)(Graphic_Buffer + Row_Offset[row]); }

bool row_outside(i64 row) { return row < 0 || row >= Graphic_Height || !Graphic_Buffer; }

// Table look-ups per pixel: the scalar loop beats the emulated gathers
// that the vectoriser would make of it.
#if defined(__GNUC__) && !defined(__clang__)
#define KV_SCALAR_LOOP __attribute__((optimize("no-tree-vectorize")))
#else
#define KV_SCALAR_LOOP
#endif

// The shade tables hold clamp((i - 256) * 31 / 256, 0, 31) << shift; where
// they do, the shaded span computes that instead of looking it up, and the
// loop becomes vector code. Checked once per pixel layout.
bool shade_tables_are_linear() {
  static i32 checked_for = -1;
  static bool linear = false;
  const i32 key = (Red_Shift & 31) | (Green_Shift & 31) << 5 | (Blue_Shift & 31) << 10;
  if (key == checked_for) return linear;
  checked_for = key;
  linear = true;
  for (i32 i = 0; i < 761 && linear; ++i) {
    const i32 c = std::clamp(((i - 256) * 31) >> 8, 0, 31);
    linear = Shade_Red[i] == c << Red_Shift && Shade_Green[i] == c << Green_Shift &&
             Shade_Blue[i] == c << Blue_Shift;
  }
  return linear;
}

// RS, GS, BS: the layout's shifts when known at compile time, -1 to read
// them at run time.
template <int RS, int GS, int BS>
void linear_shaded_loop_in(u16 *d, i64 n, u16 color, const i32 *s, const i32 *step) {
  const i32 rs = RS >= 0 ? RS : Red_Shift, gs = GS >= 0 ? GS : Green_Shift, bs = BS >= 0 ? BS : Blue_Shift;
  const i32 br = ch8(color, rs) - 256, bg = ch8(color, gs) - 256, bb = ch8(color, bs) - 256;
  u32 r = (u32)s[0], g = (u32)s[1], b = (u32)s[2];
  const u32 dr = (u32)step[0], dg = (u32)step[1], db = (u32)step[2];
  for (i32 i = 0; i < (i32)n; ++i) {
    r += dr;
    g += dg;
    b += db;
    const i32 xr = br + ((i32)r >> 22), xg = bg + ((i32)g >> 22), xb = bb + ((i32)b >> 22);
    const i32 cr = std::clamp(((xr << 5) - xr) >> 8, 0, 31);
    const i32 cg = std::clamp(((xg << 5) - xg) >> 8, 0, 31);
    const i32 cb = std::clamp(((xb << 5) - xb) >> 8, 0, 31);
    d[i] = (u16)((cr << rs) | (cg << gs) | (cb << bs));
  }
}

void linear_shaded_loop(u16 *d, i64 n, u16 color, const i32 *s, const i32 *step) {
  if (Red_Shift == 11 && Green_Shift == 6 && Blue_Shift == 0)
    linear_shaded_loop_in<11, 6, 0>(d, n, color, s, step);
  else if (Red_Shift == 10 && Green_Shift == 5 && Blue_Shift == 0)
    linear_shaded_loop_in<10, 5, 0>(d, n, color, s, step);
  else
    linear_shaded_loop_in<-1, -1, -1>(d, n, color, s, step);
}

KV_SCALAR_LOOP void shaded_color_loop(u16 *d, i64 n, u16 color, const i32 *s, const i32 *step) {
  const i32 *tr = Shade_Red + ch8(color, Red_Shift), *tg = Shade_Green + ch8(color, Green_Shift);
  const i32 *tb = Shade_Blue + ch8(color, Blue_Shift);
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
    const i32 rs = Red_Shift, gs = Green_Shift, bs = Blue_Shift;
    const i32 *tr = Shade_Red + ch8(color, rs), *tg = Shade_Green + ch8(color, gs);
    const i32 *tb = Shade_Blue + ch8(color, bs);
    for (i64 i = 0; i < n; ++i) {
      u16 p = d[i];
      d[i] = (u16)(tr[ch8(p, rs)] | tg[ch8(p, gs)] | tb[ch8(p, bs)]);
    }
  } else if (Shading_Mode == 4) {
    i32 step[3], s[3];
    for (i32 k = 0; k < 3; ++k) {
      step[k] = div_trunc(((sr[k] - sl[k]) >> 22) << 22, count);
      s[k] = (i32)(sl[k] + first * step[k]);
    }
    // Short spans cost more in the vector loop's set-up than they save.
    if (n >= 16 && n <= INT32_MAX && shade_tables_are_linear())
      linear_shaded_loop(d, n, color, s, step);
    else
      shaded_color_loop(d, n, color, s, step);
  } else {
    std::fill(d, d + n, (u16)(P.flat.r[ch8(color, Red_Shift) >> 3] | P.flat.g[ch8(color, Green_Shift) >> 3] |
                              P.flat.b[ch8(color, Blue_Shift) >> 3]));
  }
}

enum Texel_Op { OP_ADD, OP_GLASS_SHADED, OP_LIT_SHADED, OP_KEY, OP_LIT_FLAT };

// RS, GS, BS: the pixel layout's shifts when known at compile time (the two
// usual layouts), -1 to read them at run time.
template <Texel_Op OP, bool SAFE, int RS, int GS, int BS>
KV_SCALAR_LOOP void texel_loop(u16 *d, i32 n, i64 u, i64 v, i32 du, i32 dv, const i32 *s0, const i32 *ds) {
  const u16 *tex = Texture_Pixels;
  const i64 w = Texture_Width;
  const i64 max_u = Texture_Width - 1, max_v = Texture_Height - 1;
  i32 s[3] = {s0[0], s0[1], s0[2]};
  const i32 rs = RS >= 0 ? RS : Red_Shift, gs = GS >= 0 ? GS : Green_Shift, bs = BS >= 0 ? BS : Blue_Shift;
  const Flat_Lut &fl = P.flat;
  const i32 *add_r = Shade_Red + 256, *add_g = Shade_Green + 256, *add_b = Shade_Blue + 256;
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
      d[i] = (u16)(add_r[ch8(t, rs) + ch8(p, rs)] | add_g[ch8(t, gs) + ch8(p, gs)] |
                   add_b[ch8(t, bs) + ch8(p, bs)]);
    } else if constexpr (OP == OP_GLASS_SHADED) {
      i32 r = std::clamp((ch8(t, rs) + (s[0] >> 22) - 256) >> 3, 0, 31);
      i32 g = std::clamp((ch8(t, gs) + (s[1] >> 22) - 256) >> 3, 0, 31);
      i32 b = std::clamp((ch8(t, bs) + (s[2] >> 22) - 256) >> 3, 0, 31);
      d[i] = (u16)((r << rs) | (g << gs) | (b << bs));
    } else if constexpr (OP == OP_LIT_SHADED) {
      d[i] = (u16)(Shade_Red[ch8(t, rs) + (s[0] >> 22)] | Shade_Green[ch8(t, gs) + (s[1] >> 22)] |
                   Shade_Blue[ch8(t, bs) + (s[2] >> 22)]);
    } else if constexpr (OP == OP_KEY) {
      if (t != 0) d[i] = t;
    } else {
      d[i] = (u16)(fl.r[(t >> rs) & 31] | fl.g[(t >> gs) & 31] | fl.b[(t >> bs) & 31]);
    }
  }
}

template <Texel_Op OP, int RS, int GS, int BS>
void texel_span_in(bool safe, u16 *d, i32 n, i64 u, i64 v, i32 du, i32 dv, const i32 *s, const i32 *ds) {
  if (safe)
    texel_loop<OP, true, RS, GS, BS>(d, n, u, v, du, dv, s, ds);
  else
    texel_loop<OP, false, RS, GS, BS>(d, n, u, v, du, dv, s, ds);
}

template <Texel_Op OP>
void texel_span(bool safe, u16 *d, i32 n, i64 u, i64 v, i32 du, i32 dv, const i32 *s, const i32 *ds) {
  if (Red_Shift == 11 && Green_Shift == 6 && Blue_Shift == 0)
    texel_span_in<OP, 11, 6, 0>(safe, d, n, u, v, du, dv, s, ds);
  else if (Red_Shift == 10 && Green_Shift == 5 && Blue_Shift == 0)
    texel_span_in<OP, 10, 5, 0>(safe, d, n, u, v, du, dv, s, ds);
  else
    texel_span_in<OP, -1, -1, -1>(safe, d, n, u, v, du, dv, s, ds);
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
    ds[k] = div_trunc(((sr[k] - sl[k]) >> 22) << 22, count);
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
    // Rows are at most 2^22 apart; the narrower division where it is exact.
    const i32 rows = (i32)dy;
    e.x_step = (dx > INT32_MIN && dx <= INT32_MAX) ? (i64)div_trunc((i32)dx, rows) : dx / dy;
    if (P.gouraud)
      for (i32 k = 0; k < 3; ++k) e.shade_step[k] = div_trunc(P.shade[e.end][k] - e.shade[k], rows);
    else
      e.shade_step[0] = e.shade_step[1] = e.shade_step[2] = 0;
    if (P.textured) {
      e.du = div_saturate(saturate32((i64)P.u[e.end] - e.u), rows);
      e.dv = div_saturate(saturate32((i64)P.v[e.end] - e.v), rows);
    } else {
      e.du = e.dv = 0;
    }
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
  if (!P.gouraud) build_flat_lut(P.flat, P.flat_shade);
  if (!P.gouraud)
    for (i32 k = 0; k < n; ++k) P.shade[k][0] = P.shade[k][1] = P.shade[k][2] = P.flat_shade << 22;
  P.done = false;
  P.row = P.y[top];
  P.a = Edge{};
  P.b = Edge{};
  P.a.start = P.a.end = P.b.start = P.b.end = top;
  P.a.end_row = P.b.end_row = P.row;
  for (;;) {
    // Most rows go on along both edges: the walk to the next vertex only
    // when a row reaches an edge's end.
    const i64 here = pix9(P.row);
    if (pix9(P.a.end_row) <= here && !advance_edge(P.a, P.b, 1)) return;
    if (pix9(P.b.end_row) <= here && !advance_edge(P.b, P.a, -1)) return;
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
