#include "graphics/raster.h"

#include <algorithm>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && defined(__x86_64__)
#define KV_HAVE_AVX2 1
#include <immintrin.h>
#endif
#endif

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
  u64 shade[RECIP_MAX + 1];
  Reciprocals() {
    m[0] = shade[0] = 0;
    for (u64 d = 1; d <= RECIP_MAX; ++d) {
      m[d] = ((1ull << 42) + d - 1) / d;
      shade[d] = ((1ull << 54) + d - 1) / d;
    }
  }
};
const Reciprocals Recip;

inline i32 div_trunc(i32 a, i64 d) {
  if (d > RECIP_MAX) return (i32)((i64)a / d);
  const u64 x = a < 0 ? (u64)(-(i64)a) : (u64)a;
  const i64 q = (i64)(u64)(((unsigned __int128)x * Recip.m[d]) >> 42);
  return (i32)(a < 0 ? -q : q);
}

// A shade step: (a >> 22 << 22) / d truncated toward zero, for 1 <= d, a
// difference of two 10.22 shades. Its whole part w has |w| <= 512, so one
// 64-bit product is exact: w x 2^22 / d is at most 1 - 1/d above a whole
// number, and the reciprocal adds less than |w| / 2^32 < 2^-22.
inline i32 shade_quotient(i32 w, i64 d) {
  if (d > RECIP_MAX) return (i32)(((i64)w << 22) / d);
  const u64 x = (u64)(w < 0 ? -w : w);
  const i32 q = (i32)((x * Recip.shade[d]) >> 32);
  return w < 0 ? -q : q;
}
inline i32 div_shade(i32 a, i64 d) { return shade_quotient(a >> 22, d); }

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
  // The lighted texel values of the polygon's evenly lit spans, for the
  // shade they were built for (valid within one polygon).
  Flat_Lut even;
  i32 even_shade[3];
  bool even_valid;
  Edge a, b;
};

Polygon_State P;

// The pixel of a 23.9 or 16.16 position: the whole part, plus one from a
// half (v >> 9 plus bit 8 of v, as one addition and shift).
inline i64 pix9(i64 v) { return (v + 256) >> 9; }
inline i64 pix16(i64 v) { return (v + 32768) >> 16; }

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

// The colour modes of the untextured spans, fixed for a polygon.
enum Fill { FILL_FLAT, FILL_SHADED, FILL_SHADED_TABLE, FILL_FILTER };

struct Fill_Setup {
  u16 color;  // the flat mode's shaded colour, the polygon's colour otherwise
  const i32 *tr, *tg, *tb;  // the shade tables from the colour's components
#if defined(__SSE2__)
  __m128i base[3];   // each component of the colour less 256, in every lane
  __m128i shift[3];  // the layout's shifts
  // 16 lanes: the red component less 256 in four, green in the next four,
  // again; the powers of two of their shifts alike; blue's less 256
  i16 base_rg[16], shift_rg[16], base_b;
#endif
};

Fill_Setup make_fill_setup(u16 color) {
  Fill_Setup f;
  f.tr = Shade_Red + ch8(color, Red_Shift);
  f.tg = Shade_Green + ch8(color, Green_Shift);
  f.tb = Shade_Blue + ch8(color, Blue_Shift);
  f.color = color;
#if defined(__SSE2__)
  const i32 shifts[3] = {Red_Shift, Green_Shift, Blue_Shift};
  for (i32 k = 0; k < 3; ++k) {
    f.base[k] = _mm_set1_epi16((short)(ch8(color, shifts[k]) - 256));
    f.shift[k] = _mm_cvtsi32_si128(shifts[k]);
  }
  for (i32 i = 0; i < 16; ++i) {
    const i32 k = (i >> 2) & 1;  // red, then green
    f.base_rg[i] = (i16)(ch8(color, shifts[k]) - 256);
    f.shift_rg[i] = (i16)(u16)((u32)shifts[k] < 16 ? 1u << shifts[k] : 0u);
  }
  f.base_b = (i16)(ch8(color, shifts[2]) - 256);
#endif
  return f;
}

// The set-up depends on nothing but the colour and the pixel layout, and
// the faces of an object mostly share their colour.
const Fill_Setup &fill_setup(u16 color) {
  static Fill_Setup last = make_fill_setup(0);
  static u32 last_key = 0xffffffffu;
  const u32 key = color | (u32)(Red_Shift & 31) << 16 | (u32)(Green_Shift & 31) << 21 | (u32)(Blue_Shift & 31) << 26;
  if (key != last_key) {
    last = make_fill_setup(color);
    last_key = key;
  }
  return last;
}

#if defined(__SSE2__)
inline __m128i lane_index() { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }

// One channel of eight shaded pixels from the accumulators of pixels 0-3
// and 4-7: the linear shade tables' formula in 16-bit lanes, where every
// intermediate value fits.
inline __m128i shaded_channel(__m128i lo, __m128i hi, __m128i base, __m128i shift) {
  const __m128i v = _mm_packs_epi32(_mm_srai_epi32(lo, 22), _mm_srai_epi32(hi, 22));
  const __m128i k31 = _mm_set1_epi16(31);
  __m128i x = _mm_srai_epi16(_mm_mullo_epi16(_mm_add_epi16(v, base), k31), 8);
  x = _mm_min_epi16(_mm_max_epi16(x, _mm_setzero_si128()), k31);
  return _mm_sll_epi16(x, shift);
}
#endif

#if defined(__SSE2__)
// A shaded span over linear shade tables from the shades s and their steps
// st, red, green and blue in the first three lanes; room: pixels from d to
// the row's end. Eight pixels at a time with no loop for the short spans,
// the last group merged with what lies beyond the span when the row has room.
inline void shaded_groups(u16 *d, i64 n, i64 room, const Fill_Setup &f, __m128i s, __m128i st) {
  __m128i lo[3], hi[3], inc[3];
  const __m128i *base = f.base, *sh = f.shift;
  const __m128i st_lane[3] = {_mm_shuffle_epi32(st, 0x00), _mm_shuffle_epi32(st, 0x55), _mm_shuffle_epi32(st, 0xaa)};
  const __m128i s_lane[3] = {_mm_shuffle_epi32(s, 0x00), _mm_shuffle_epi32(s, 0x55), _mm_shuffle_epi32(s, 0xaa)};
  for (i32 k = 0; k < 3; ++k) {
    const __m128i t = st_lane[k];
    __m128i ramp = _mm_add_epi32(t, _mm_slli_si128(t, 4));  // steps x 1, 2, 2, 2
    ramp = _mm_add_epi32(ramp, _mm_slli_si128(ramp, 8));    // x 1, 2, 3, 4
    lo[k] = _mm_add_epi32(s_lane[k], ramp);
    hi[k] = _mm_add_epi32(lo[k], _mm_slli_epi32(t, 2));
    inc[k] = _mm_slli_epi32(t, 3);
  }
  i64 i = 0;
  for (;;) {
    const __m128i px = _mm_or_si128(_mm_or_si128(shaded_channel(lo[0], hi[0], base[0], sh[0]),
                                                 shaded_channel(lo[1], hi[1], base[1], sh[1])),
                                    shaded_channel(lo[2], hi[2], base[2], sh[2]));
    if (n - i >= 8) {
      _mm_storeu_si128((__m128i *)(d + i), px);
      i += 8;
      if (i == n) return;
      for (i32 k = 0; k < 3; ++k) {
        lo[k] = _mm_add_epi32(lo[k], inc[k]);
        hi[k] = _mm_add_epi32(hi[k], inc[k]);
      }
      continue;
    }
    if (room - i >= 8) {
      const __m128i keep = _mm_cmpgt_epi16(lane_index(), _mm_set1_epi16((short)(n - i - 1)));
      const __m128i old = _mm_loadu_si128((const __m128i *)(d + i));
      _mm_storeu_si128((__m128i *)(d + i), _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, px)));
    } else {
      alignas(16) u16 group[8];
      _mm_store_si128((__m128i *)group, px);
      std::copy(group, group + (n - i), d + i);
    }
    return;
  }
}
#endif

// A shaded span over linear shade tables; room: pixels from d to the row's
// end.
void linear_shaded_span(u16 *d, i64 n, i64 room, const Fill_Setup &f, const i32 *s, const i32 *step) {
#if defined(__SSE2__)
  shaded_groups(d, n, room, f, _mm_setr_epi32(s[0], s[1], s[2], 0), _mm_setr_epi32(step[0], step[1], step[2], 0));
#else
  (void)room;
  const u16 color = f.color;
  // Short spans cost more in the vector loop's set-up than they save.
  if (n < 16)
    shaded_color_loop(d, n, color, s, step);
  else if (Red_Shift == 11 && Green_Shift == 6 && Blue_Shift == 0)
    linear_shaded_loop_in<11, 6, 0>(d, n, color, s, step);
  else if (Red_Shift == 10 && Green_Shift == 5 && Blue_Shift == 0)
    linear_shaded_loop_in<10, 5, 0>(d, n, color, s, step);
  else
    linear_shaded_loop_in<-1, -1, -1>(d, n, color, s, step);
#endif
}

// The widest vectors the shaded spans use (set_raster_vector_bits).
i32 best_vector_bits() {
#if defined(KV_HAVE_AVX2)
  if (__builtin_cpu_supports("avx2")) return 256;
#endif
#if defined(__SSE2__)
  return 128;
#else
  return 64;
#endif
}
i32 Raster_Vector_Bits = best_vector_bits();

#if defined(KV_HAVE_AVX2)
// A long run of one colour by 32-byte stores, the last one overlapping.
__attribute__((target("avx2"))) void fill_long_avx2(u16 *d, i64 n, u16 color) {
  const __m256i c = _mm256_set1_epi16((short)color);
  i64 i = 0;
  for (; i + 32 <= n; i += 32) {
    _mm256_storeu_si256((__m256i *)(d + i), c);
    _mm256_storeu_si256((__m256i *)(d + i + 16), c);
  }
  if (i + 16 <= n) {
    _mm256_storeu_si256((__m256i *)(d + i), c);
    i += 16;
  }
  if (i < n) _mm256_storeu_si256((__m256i *)(d + n - 16), c);
}
#endif

// n pixels of one colour from d; room: pixels from d to the row's end.
inline void fill_pixels(u16 *d, i64 n, i64 room, u16 color) {
#if defined(__SSE2__)
  if (n > 32) {
#if defined(KV_HAVE_AVX2)
    if (Raster_Vector_Bits >= 256) return fill_long_avx2(d, n, color);
#endif
    std::fill(d, d + n, color);
    return;
  }
  // Short spans are most of a frame of small faces: whole groups of eight,
  // the last one merged with what lies beyond the span when the row has room.
  const __m128i c = _mm_set1_epi16((short)color);
  i64 i = 0;
  for (; i + 8 <= n; i += 8) _mm_storeu_si128((__m128i *)(d + i), c);
  if (i < n) {
    if (room - i >= 8) {
      const __m128i keep = _mm_cmpgt_epi16(lane_index(), _mm_set1_epi16((short)(n - i - 1)));
      const __m128i old = _mm_loadu_si128((const __m128i *)(d + i));
      _mm_storeu_si128((__m128i *)(d + i), _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, c)));
    } else {
      std::fill(d + i, d + n, color);
    }
  }
#else
  (void)room;
  std::fill(d, d + n, color);
#endif
}

Fill fill_mode() {
  if (P.type == 2) return FILL_FILTER;
  if (Shading_Mode == 4)
    return Raster_Vector_Bits >= 64 && shade_tables_are_linear() ? FILL_SHADED : FILL_SHADED_TABLE;
  return FILL_FLAT;
}

// Pixels left..right of a row inside the output, x_a's end taking shade_a;
// the span is cut to the output, the shades keep their steps over the
// whole span.
template <Fill F>
inline void fill_span(const Fill_Setup &f, u16 *row_start, i64 x_a, i64 x_b, const i32 *shade_a,
                      const i32 *shade_b) {
  const i32 *sl = shade_a, *sr = shade_b;
  i64 left = x_a, right = x_b;
  if (x_b < x_a) {
    std::swap(left, right);
    std::swap(sl, sr);
  }
  if (right < 0 || left >= Graphic_Width) return;
  const i64 count = right - left + 1;
  const i64 first = left < 0 ? -left : 0;                       // pixels cut on the left
  const i64 last = std::min<i64>(count, Graphic_Width - left);  // pixels up to the right edge
  u16 *d = row_start + (left + first);
  const i64 n = last - first;
  if constexpr (F == FILL_FLAT) {
    fill_pixels(d, n, Graphic_Width - (left + first), f.color);
  } else if constexpr (F == FILL_FILTER) {
    const i32 rs = Red_Shift, gs = Green_Shift, bs = Blue_Shift;
    for (i64 i = 0; i < n; ++i) {
      u16 p = d[i];
      d[i] = (u16)(f.tr[ch8(p, rs)] | f.tg[ch8(p, gs)] | f.tb[ch8(p, bs)]);
    }
  } else {
    i32 step[3], s[3];
    for (i32 k = 0; k < 3; ++k) {
      step[k] = div_shade(sr[k] - sl[k], count);
      s[k] = (i32)(sl[k] + first * step[k]);
    }
    if constexpr (F == FILL_SHADED)
      linear_shaded_span(d, n, Graphic_Width - (left + first), f, s, step);
    else
      shaded_color_loop(d, n, f.color, s, step);
  }
}

// The flat mode's colour: each component at the polygon's brightness.
u16 flat_color(u16 color) {
  return (u16)(Shade_Red[ch8(color, Red_Shift) + P.flat_shade] | Shade_Green[ch8(color, Green_Shift) + P.flat_shade] |
               Shade_Blue[ch8(color, Blue_Shift) + P.flat_shade]);
}

void color_span(u16 color, i64 row, i64 x_a, i64 x_b, const i32 *shade_a, const i32 *shade_b) {
  if (row_outside(row)) return;
  u16 *r = row_pixels(row);
  switch (fill_mode()) {
    case FILL_FLAT: {
      Fill_Setup f = fill_setup(color);
      f.color = flat_color(color);
      fill_span<FILL_FLAT>(f, r, x_a, x_b, shade_a, shade_b);
      break;
    }
    case FILL_FILTER: fill_span<FILL_FILTER>(fill_setup(color), r, x_a, x_b, shade_a, shade_b); break;
    case FILL_SHADED: fill_span<FILL_SHADED>(fill_setup(color), r, x_a, x_b, shade_a, shade_b); break;
    case FILL_SHADED_TABLE:
      fill_span<FILL_SHADED_TABLE>(fill_setup(color), r, x_a, x_b, shade_a, shade_b);
      break;
  }
}

enum Texel_Op { OP_ADD, OP_GLASS_SHADED, OP_LIT_SHADED, OP_KEY, OP_LIT_FLAT };

// RS, GS, BS: the pixel layout's shifts when known at compile time (the two
// usual layouts), -1 to read them at run time.
// The table the OP_LIT_FLAT loop looks its texels up in.
const Flat_Lut *Texel_Lut = &P.flat;

template <Texel_Op OP, bool SAFE, int RS, int GS, int BS>
KV_SCALAR_LOOP void texel_loop(u16 *d, i32 n, i64 u, i64 v, i32 du, i32 dv, const i32 *s0, const i32 *ds) {
  const u16 *tex = Texture_Pixels;
  const i64 w = Texture_Width;
  const i64 max_u = Texture_Width - 1, max_v = Texture_Height - 1;
  i32 s[3] = {s0[0], s0[1], s0[2]};
  const i32 rs = RS >= 0 ? RS : Red_Shift, gs = GS >= 0 ? GS : Green_Shift, bs = BS >= 0 ? BS : Blue_Shift;
  const Flat_Lut &fl = *Texel_Lut;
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
    ds[k] = div_shade(sr[k] - sl[k], count);
  }
  u16 *d = row_pixels(row) + left;
  u8 type = P.type;
  bool additive = type == 6 || type == 12, glass = type == 5 || type == 11;
  if (additive) {
    texel_span<OP_ADD>(safe, d, count, ul, vl, du, dv, s, ds);
  } else if (Shading_Mode == 4 && !glass && ds[0] == 0 && ds[1] == 0 && ds[2] == 0) {
    // An evenly lit span (a window lit at one level, say): each texel's
    // shaded value comes from a table of the 32 component values, the same
    // values the shaded loop looks up one by one.
    const i32 shade[3] = {s[0] >> 22, s[1] >> 22, s[2] >> 22};
    if (!P.even_valid || shade[0] != P.even_shade[0] || shade[1] != P.even_shade[1] || shade[2] != P.even_shade[2]) {
      for (i32 k = 0; k < 32; ++k) {
        P.even.r[k] = Shade_Red[(k << 3) + shade[0]];
        P.even.g[k] = Shade_Green[(k << 3) + shade[1]];
        P.even.b[k] = Shade_Blue[(k << 3) + shade[2]];
      }
      for (i32 k = 0; k < 3; ++k) P.even_shade[k] = shade[k];
      P.even_valid = true;
    }
    Texel_Lut = &P.even;
    texel_span<OP_LIT_FLAT>(safe, d, count, ul, vl, du, dv, s, ds);
    Texel_Lut = &P.flat;
  } else if (Shading_Mode == 4) {
    (glass ? texel_span<OP_GLASS_SHADED> : texel_span<OP_LIT_SHADED>)(safe, d, count, ul, vl, du, dv, s, ds);
  } else {
    (glass ? texel_span<OP_KEY> : texel_span<OP_LIT_FLAT>)(safe, d, count, ul, vl, du, dv, s, ds);
  }
}

// A horizontal edge between list positions i and j, drawn on the current row.
void edge_span(i32 i, i32 j, i64 row9) {
  i64 row = pix9(row9);
  if (P.textured)
    texture_span(row, pix9(P.x[j]), pix9(P.x[i]), P.u[j], P.v[j], P.u[i], P.v[i], P.shade[j], P.shade[i]);
  else
    color_span(P.color, row, pix9(P.x[i]), pix9(P.x[j]), P.shade[i], P.shade[j]);
}

// Moves an edge on to its next vertex until it spans a pixel row past
// row9, the current one; false when the polygon is finished. other_end: the
// other edge's end. SHADE_STEPS false leaves the shade steps to the caller.
template <bool SHADE_STEPS = true>
inline bool advance_edge(Edge &e, i32 other_end, i32 dir, i64 row9) {
  while (pix9(e.end_row) <= pix9(row9)) {
    if (P.done) return false;
    e.start = e.end;
    e.end += dir;  // one step round the polygon
    if (e.end < 0) e.end += P.n;
    if (e.end >= P.n) e.end -= P.n;
    if (e.end == other_end) P.done = true;
    e.x = (i64)P.x[e.start] << 7;
    e.end_row = P.y[e.end];
    for (i32 k = 0; k < 3; ++k) e.shade[k] = P.shade[e.start][k];
    e.u = P.u[e.start];
    e.v = P.v[e.start];
    i64 dy = pix9(e.end_row) - pix9(row9);
    if (dy <= 0) {
      edge_span(e.start, e.end, row9);
      continue;
    }
    i64 dx = ((i64)P.x[e.end] - P.x[e.start]) << 7;
    // Rows are at most 2^22 apart; the narrower division where it is exact.
    const i32 rows = (i32)dy;
    e.x_step = (dx > INT32_MIN && dx <= INT32_MAX) ? (i64)div_trunc((i32)dx, rows) : dx / dy;
    if constexpr (SHADE_STEPS) {
      if (P.gouraud)
        for (i32 k = 0; k < 3; ++k) e.shade_step[k] = div_shade(P.shade[e.end][k] - e.shade[k], rows);
      else
        e.shade_step[0] = e.shade_step[1] = e.shade_step[2] = 0;
    }
    if (P.textured) {
      e.du = div_saturate(saturate32((i64)P.u[e.end] - e.u), rows);
      e.dv = div_saturate(saturate32((i64)P.v[e.end] - e.v), rows);
    } else {
      e.du = e.dv = 0;
    }
  }
  return true;
}

// The rows from the current one until an edge reaches its end, all in one
// colour mode; false when the polygon has left the bottom of the output.
template <Fill F>
bool color_rows(const Fill_Setup &f, i64 rows) {
  Edge &a = P.a, &b = P.b;
  i64 ax = a.x, bx = b.x;
  const i64 axs = a.x_step, bxs = b.x_step;
  i32 sa[3] = {a.shade[0], a.shade[1], a.shade[2]}, sb[3] = {b.shade[0], b.shade[1], b.shade[2]};
  const i32 dsa[3] = {a.shade_step[0], a.shade_step[1], a.shade_step[2]};
  const i32 dsb[3] = {b.shade_step[0], b.shade_step[1], b.shade_step[2]};
  const i64 height = Graphic_Height;
  i64 row = pix9(P.row), k = 0;
  bool inside = true;
  while (k < rows) {
    if constexpr (F != FILL_FLAT) {  // flat edges have no shade steps
      for (i32 c = 0; c < 3; ++c) {
        sa[c] += dsa[c];
        sb[c] += dsb[c];
      }
    }
    bx += bxs;
    ax += axs;
    ++row;
    ++k;
    if (row >= height) {  // rows only go down from here
      inside = false;
      break;
    }
    if (row >= 0) fill_span<F>(f, row_pixels(row), pix16(ax), pix16(bx), sa, sb);
  }
  a.x = ax;
  b.x = bx;
  for (i32 c = 0; c < 3; ++c) {
    a.shade[c] = sa[c];
    b.shade[c] = sb[c];
  }
  P.row += k * 512;
  return inside;
}

#if defined(__SSE2__)
// The steps of a shaded span, each channel's div_shade of the whole parts w
// by count: in double precision, exact for count < 2^21 (a quotient that is
// not whole lies at least 1/count from one, the rounding moves it by at most
// 2^31 x 2^-53), truncated toward zero as the integer division is.
inline __m128i shade_steps(__m128i w, i64 count) {
  if (count < (1 << 21)) {
    const __m128d c = _mm_set1_pd((double)count), unit = _mm_set1_pd(4194304.0);
    const __m128d lo = _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(w), unit), c);
    const __m128d hi = _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(w, 8)), unit), c);
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
  }
  alignas(16) i32 t[4];
  _mm_store_si128((__m128i *)t, w);
  return _mm_setr_epi32(shade_quotient(t[0], count), shade_quotient(t[1], count), shade_quotient(t[2], count), 0);
}

// The vector sets of the shaded polygon: Shades holds an edge's red, green
// and blue shades in lanes 0 to 2 (and again in 4 to 6 where it is 256 bits
// wide); steps divides their whole parts by a span's pixel count, span draws
// the span.
struct Sse2_Groups {
  using Shades = __m128i;
  static Shades lanes(const i32 *v) { return _mm_setr_epi32(v[0], v[1], v[2], 0); }
  static void store(i32 *v, Shades x) {
    alignas(16) i32 t[4];
    _mm_store_si128((__m128i *)t, x);
    for (i32 c = 0; c < 3; ++c) v[c] = t[c];
  }
  static Shades add(Shades a, Shades b) { return _mm_add_epi32(a, b); }
  static Shades whole_difference(Shades r, Shades l) { return _mm_srai_epi32(_mm_sub_epi32(r, l), 22); }
  static Shades steps(Shades w, i64 count) { return shade_steps(w, count); }
  static Shades offset(Shades s, Shades st, i64 first) {
    alignas(16) i32 t[4], q[4];
    _mm_store_si128((__m128i *)t, s);
    _mm_store_si128((__m128i *)q, st);
    return _mm_setr_epi32((i32)(t[0] + first * q[0]), (i32)(t[1] + first * q[1]), (i32)(t[2] + first * q[2]), 0);
  }
  static void span(u16 *d, i64 n, i64 room, const Fill_Setup &f, Shades s, Shades st) {
    shaded_groups(d, n, room, f, s, st);
  }
};

#if defined(KV_HAVE_AVX2)
#define KV_AVX2 __attribute__((target("avx2"), always_inline))
struct Avx2_Groups {
  using Shades = __m256i;  // both halves alike, so that in-lane shuffles spread a channel
  KV_AVX2 static Shades lanes(const i32 *v) { return _mm256_setr_epi32(v[0], v[1], v[2], 0, v[0], v[1], v[2], 0); }
  KV_AVX2 static void store(i32 *v, Shades x) { Sse2_Groups::store(v, _mm256_castsi256_si128(x)); }
  KV_AVX2 static Shades add(Shades a, Shades b) { return _mm256_add_epi32(a, b); }
  KV_AVX2 static Shades whole_difference(Shades r, Shades l) {
    return _mm256_srai_epi32(_mm256_sub_epi32(r, l), 22);
  }
  // div_shade of each lane by count through the reciprocal of shade_quotient:
  // |w| x m >> 32 as |w| x (m >> 32) + (|w| x (m & 0xffffffff) >> 32).
  KV_AVX2 static Shades steps(Shades w, i64 count) {
    if (count > RECIP_MAX) return _mm256_broadcastsi128_si256(shade_steps(_mm256_castsi256_si128(w), count));
    const __m256i m = _mm256_set1_epi64x((i64)Recip.shade[count]);
    const __m256i x = _mm256_cvtepu32_epi64(_mm_abs_epi32(_mm256_castsi256_si128(w)));
    const __m256i low = _mm256_srli_epi64(_mm256_mul_epu32(x, m), 32);
    const __m256i q = _mm256_add_epi64(low, _mm256_mul_epu32(x, _mm256_srli_epi64(m, 32)));
    return _mm256_sign_epi32(_mm256_permutevar8x32_epi32(q, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)), w);
  }
  KV_AVX2 static Shades offset(Shades s, Shades st, i64 first) {
    return _mm256_broadcastsi128_si256(
        Sse2_Groups::offset(_mm256_castsi256_si128(s), _mm256_castsi256_si128(st), first));
  }
  // Each pixel's shades are s + (i + 1) x st, the multiple by two shifts:
  // i + 1 = 1, 2, 2 + 1, 4, 4 + 1, 4 + 2, 8 - 1, 8 (a count past 31 shifts
  // to nothing), with a shorter wait than a multiplication.
  KV_AVX2 static __m256i ramp(__m256i st) {
    const __m256i major = _mm256_sllv_epi32(st, _mm256_setr_epi32(0, 1, 1, 2, 2, 2, 3, 3));
    const __m256i minor = _mm256_sllv_epi32(st, _mm256_setr_epi32(32, 32, 0, 32, 0, 1, 0, 32));
    return _mm256_add_epi32(major, _mm256_sign_epi32(minor, _mm256_setr_epi32(1, 1, 1, 1, 1, 1, -1, 1)));
  }
  KV_AVX2 static void span(u16 *d, i64 n, i64, const Fill_Setup &f, Shades s, Shades st) {
    const __m256i st_lane[3] = {_mm256_shuffle_epi32(st, 0x00), _mm256_shuffle_epi32(st, 0x55),
                                _mm256_shuffle_epi32(st, 0xaa)};
    __m256i v[3] = {_mm256_add_epi32(_mm256_shuffle_epi32(s, 0x00), ramp(st_lane[0])),
                    _mm256_add_epi32(_mm256_shuffle_epi32(s, 0x55), ramp(st_lane[1])),
                    _mm256_add_epi32(_mm256_shuffle_epi32(s, 0xaa), ramp(st_lane[2]))};
    // In 16-bit lanes: red and green side by side, blue twice; x 31 / 256
    // rounded down is the high half of x x 7936.
    const __m256i base_rg = _mm256_loadu_si256((const __m256i *)f.base_rg), base_b = _mm256_set1_epi16(f.base_b);
    const __m256i shift_rg = _mm256_loadu_si256((const __m256i *)f.shift_rg);
    const __m256i k31 = _mm256_set1_epi16(31), scale = _mm256_set1_epi16(7936), zero = _mm256_setzero_si256();
    i64 i = 0;
    for (;;) {
      __m256i rg = _mm256_packs_epi32(_mm256_srai_epi32(v[0], 22), _mm256_srai_epi32(v[1], 22));
      __m256i bb = _mm256_srai_epi32(v[2], 22);
      bb = _mm256_packs_epi32(bb, bb);
      rg = _mm256_mulhi_epi16(_mm256_add_epi16(rg, base_rg), scale);
      bb = _mm256_mulhi_epi16(_mm256_add_epi16(bb, base_b), scale);
      rg = _mm256_mullo_epi16(_mm256_min_epi16(_mm256_max_epi16(rg, zero), k31), shift_rg);
      bb = _mm256_sll_epi16(_mm256_min_epi16(_mm256_max_epi16(bb, zero), k31), f.shift[2]);
      const __m256i px = _mm256_or_si256(_mm256_or_si256(rg, bb), _mm256_shuffle_epi32(rg, 0x4e));
      const __m128i p16 = _mm256_castsi256_si128(_mm256_permute4x64_epi64(px, 0x08));
      if (n - i >= 8) {
        _mm_storeu_si128((__m128i *)(d + i), p16);
        i += 8;
        if (i == n) return;
        for (i32 c = 0; c < 3; ++c) v[c] = _mm256_add_epi32(v[c], _mm256_slli_epi32(st_lane[c], 3));
        continue;
      }
      // The last 1..7 pixels without reading the row: the whole pairs by a
      // masked store, then the last pixel (again, when the pairs held it).
      const i32 m = (i32)(n - i);
      const __m128i pairs = _mm_cmpgt_epi32(_mm_set1_epi32(m >> 1), _mm_setr_epi32(0, 1, 2, 3));
      _mm_maskstore_epi32((int *)(d + i), pairs, p16);
      const __m128i last = _mm_shuffle_epi8(p16, _mm_set1_epi16((short)((2 * m - 2) | (2 * m - 1) << 8)));
      d[i + m - 1] = (u16)_mm_cvtsi128_si32(last);
      return;
    }
  }
};
#endif

// A whole untextured shaded polygon over linear shade tables.
void linear_shaded_polygon_sse2(const Fill_Setup &f) {
  using Groups = Sse2_Groups;
#include "graphics/raster_shaded_walk.inc"
}

#if defined(KV_HAVE_AVX2)
__attribute__((target("avx2"))) void linear_shaded_polygon_avx2(const Fill_Setup &f) {
  using Groups = Avx2_Groups;
#include "graphics/raster_shaded_walk.inc"
}
#endif

void linear_shaded_polygon_fastest(const Fill_Setup &f) {
#if defined(KV_HAVE_AVX2)
  if (Raster_Vector_Bits >= 256) return linear_shaded_polygon_avx2(f);
#endif
  linear_shaded_polygon_sse2(f);
}
#endif

}  // namespace

void fill_pixel_run(u16 *p, i64 n, u16 color) { fill_pixels(p, n, n, color); }

i32 set_raster_vector_bits(i32 bits) {
  Raster_Vector_Bits = std::min(bits, best_vector_bits());
  return Raster_Vector_Bits;
}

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
  i32 base = Clip_UV_Bank == 10 ? 10 : 0;
  i32 top = 0;
  for (i32 k = 0; k < n; ++k) {
    u32 c = frame->Coordinate[k];
    if (c >= (u32)NOF_VERTEX_ARRAY) return;
    // Coordinates are non-negative after clipping; anything else is read
    // as the large unsigned number it is and falls below the output.
    P.x[k] = (i32)std::min<u32>((u32)Coordinate_Screen_X[c], 0x7fffffffu);
    P.y[k] = (i32)std::min<u32>((u32)Coordinate_Screen_Y[c], 0x7fffffffu);
    for (i32 j = 0; j < 3; ++j) P.shade[k][j] = std::min<i32>(Coordinate_Shade[c][j], MAX_SHADE) << 22;
    P.u[k] = Clip_UV[base + k][0];
    P.v[k] = Clip_UV[base + k][1];
    if (P.y[k] < P.y[top]) top = k;
  }
  if (!P.gouraud && P.textured) build_flat_lut(P.flat, P.flat_shade);
  P.even_valid = false;
  if (!P.gouraud)
    for (i32 k = 0; k < n; ++k) P.shade[k][0] = P.shade[k][1] = P.shade[k][2] = P.flat_shade << 22;
  P.done = false;
  P.row = P.y[top];
  P.a = Edge{};
  P.b = Edge{};
  P.a.start = P.a.end = P.b.start = P.b.end = top;
  P.a.end_row = P.b.end_row = P.row;
  // A shaded polygon inside the output and lit alike at every corner is one
  // colour throughout: filled with it, its pixels are those of its shaded
  // spans.
  bool even = P.gouraud && !P.textured && P.type != 2;
  for (i32 k = 0; k < n && even; ++k)
    even = P.shade[k][0] == P.shade[0][0] && P.shade[k][1] == P.shade[0][1] && P.shade[k][2] == P.shade[0][2] &&
           pix9(P.x[k]) < Graphic_Width && pix9(P.y[k]) < Graphic_Height;
  const Fill mode = P.textured || even ? FILL_FLAT : fill_mode();
  const Fill_Setup *setup = &fill_setup(P.color);
  Fill_Setup flat;
  if (mode == FILL_FLAT) {
    flat = *setup;
    flat.color = even ? (u16)(Shade_Red[ch8(P.color, Red_Shift) + (P.shade[0][0] >> 22)] |
                              Shade_Green[ch8(P.color, Green_Shift) + (P.shade[0][1] >> 22)] |
                              Shade_Blue[ch8(P.color, Blue_Shift) + (P.shade[0][2] >> 22)])
                      : flat_color(P.color);
    setup = &flat;
  }
  const Fill_Setup &f = *setup;
#if defined(__SSE2__)
  if (mode == FILL_SHADED && !P.textured) {
    linear_shaded_polygon_fastest(f);
    return;
  }
#endif
  for (;;) {
    // Most rows go on along both edges: the walk to the next vertex only
    // when a row reaches an edge's end.
    const i64 here = pix9(P.row);
    if (pix9(P.a.end_row) <= here && !advance_edge(P.a, P.b.end, 1, P.row)) return;
    if (pix9(P.b.end_row) <= here && !advance_edge(P.b, P.a.end, -1, P.row)) return;
    if (!P.textured) {
      const i64 rows = std::min(pix9(P.a.end_row), pix9(P.b.end_row)) - here;
      bool inside = false;
      switch (mode) {
        case FILL_FLAT: inside = color_rows<FILL_FLAT>(f, rows); break;
        case FILL_SHADED: inside = color_rows<FILL_SHADED>(f, rows); break;
        case FILL_SHADED_TABLE: inside = color_rows<FILL_SHADED_TABLE>(f, rows); break;
        case FILL_FILTER: inside = color_rows<FILL_FILTER>(f, rows); break;
      }
      if (!inside) return;
      continue;
    }
    for (i32 k = 0; k < 3; ++k) {
      P.a.shade[k] += P.a.shade_step[k];
      P.b.shade[k] += P.b.shade_step[k];
    }
    P.b.x += P.b.x_step;
    P.row += 512;
    P.a.x += P.a.x_step;
    i64 row = pix9(P.row);
    if (row >= Graphic_Height) return;  // rows only go down from here
    P.a.u += P.a.du;
    P.a.v += P.a.dv;
    P.b.u += P.b.du;
    P.b.v += P.b.dv;
    texture_span(row, pix16(P.b.x), pix16(P.a.x), P.b.u, P.b.v, P.a.u, P.a.v, P.b.shade, P.a.shade);
  }
}
