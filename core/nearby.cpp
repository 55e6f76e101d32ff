#include "core/nearby.h"

#include <immintrin.h>

namespace {

const bool Has_Avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// Eight objects at a time in 32-bit lanes. Where the point, the extra and
// an object's coordinates and radius all lie within +-2^29, its differences
// fit 30 bits and hi + (mid >> 1) + (lo >> 2) is approx_length_of's value
// exactly (below 2^31, never capped): the test is the exact one. An object
// with any value outside that range is kept.
constexpr i32 TAME = 1 << 29;

// The lanes hold the objects in the order of the blends below; for each
// mask of lanes, the kept objects' offsets in ascending order.
constexpr u32 LANE_OBJECT[8] = {0, 3, 6, 1, 4, 7, 2, 5};
struct Offsets {
  u8 at[256][8];
  u8 count[256];
  u8 objects[256];   // the lanes' objects as bits 0..7
};
constexpr Offsets make_offsets() {
  Offsets t{};
  for (u32 m = 0; m < 256; m++) {
    u32 objects = 0;
    for (u32 j = 0; j < 8; j++)
      if (m >> j & 1) objects |= 1u << LANE_OBJECT[j];
    u32 n = 0;
    for (u32 k = 0; k < 8; k++)
      if (objects >> k & 1) t.at[m][n++] = (u8)k;
    t.count[m] = (u8)n;
    t.objects[m] = (u8)objects;
  }
  return t;
}
constexpr Offsets OFFSETS = make_offsets();

struct Lanes {
  __m256i px, py, pz, extra;
};

// Objects o..o+7: the lanes kept and the lanes whose values are all in the
// fast range. Without radii (r null) every radius is 0.
struct Eight {
  u32 kept, tame;
};
__attribute__((target("avx2"))) inline Eight eight(const i32 *p, const i32 *r, const Lanes &l) {
  const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));        // x0 y0 z0 x1 y1 z1 x2 y2
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 8));    // z2 x3 y3 z3 x4 y4 z4 x5
  const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 16));   // y5 z5 x6 y6 z6 x7 y7 z7
  // Each in the lane order 0 3 6 1 4 7 2 5.
  const __m256i x = _mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x92), v2, 0x24);
  const __m256i y = _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x24), v2, 0x49),
                                                _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0));
  const __m256i z = _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x49), v2, 0x92),
                                                _mm256_setr_epi32(2, 3, 4, 5, 6, 7, 0, 1));
  const __m256i rad = r ? _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(r)),
                                                      _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5))
                        : _mm256_setzero_si256();
  const __m256i big = _mm256_or_si256(_mm256_or_si256(_mm256_abs_epi32(x), _mm256_abs_epi32(y)),
                                      _mm256_or_si256(_mm256_abs_epi32(z), _mm256_abs_epi32(rad)));
  const __m256i tame = _mm256_cmpeq_epi32(_mm256_srli_epi32(big, 29), _mm256_setzero_si256());
  const __m256i ax = _mm256_abs_epi32(_mm256_sub_epi32(x, l.px));
  const __m256i ay = _mm256_abs_epi32(_mm256_sub_epi32(y, l.py));
  const __m256i az = _mm256_abs_epi32(_mm256_sub_epi32(z, l.pz));
  const __m256i hi = _mm256_max_epi32(ax, _mm256_max_epi32(ay, az));
  const __m256i lo = _mm256_min_epi32(ax, _mm256_min_epi32(ay, az));
  const __m256i mid = _mm256_sub_epi32(_mm256_add_epi32(ax, _mm256_add_epi32(ay, az)), _mm256_add_epi32(hi, lo));
  const __m256i length =
      _mm256_add_epi32(hi, _mm256_add_epi32(_mm256_srli_epi32(mid, 1), _mm256_srli_epi32(lo, 2)));
  const __m256i out = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_add_epi32(rad, l.extra), length), tame);
  return {(u32)_mm256_movemask_ps(_mm256_castsi256_ps(out)) ^ 0xFF, (u32)_mm256_movemask_ps(_mm256_castsi256_ps(tame))};
}

__attribute__((target("avx2"))) inline Lanes lanes_of(const i32 *point, i32 extra) {
  return {_mm256_set1_epi32(point[0]), _mm256_set1_epi32(point[1]), _mm256_set1_epi32(point[2]),
          _mm256_set1_epi32(extra)};
}

// Writes the kept objects of o..o+7 at out + n (those not in the fast
// range marked UNSURE), eight entries whatever the count: out has room.
__attribute__((target("avx2"))) inline u32 put(const Eight &e, u32 o, u32 *out, u32 n) {
  const __m128i at = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(OFFSETS.at[e.kept]));
  const __m256i offsets = _mm256_cvtepu8_epi32(at);
  __m256i kept = _mm256_add_epi32(offsets, _mm256_set1_epi32((i32)o));
  if (e.tame != 0xFF) {
    const __m256i wild = _mm256_srlv_epi32(_mm256_set1_epi32((i32)(~OFFSETS.objects[e.tame] & 0xFF)), offsets);
    kept = _mm256_or_si256(kept, _mm256_slli_epi32(wild, 31));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + n), kept);
  return n + OFFSETS.count[e.kept];
}

__attribute__((target("avx2"))) u32 run_avx2(const i32 (*pos)[3], const i32 *rad, const i32 *point, i32 extra, u32 o,
                                             u32 end, u32 *out) {
  const Lanes l = lanes_of(point, extra);
  u32 n = 0;
  for (; o + 8 <= end; o += 8) n = put(eight(pos[o], rad ? rad + o : nullptr, l), o, out, n);
  for (; o < end; o++) out[n++] = o | Near_Filter::UNSURE;
  return n;
}

__attribute__((target("avx2"))) u32 list_avx2(const i32 (*pos)[3], const i32 *rad, const i32 *point, i32 extra,
                                              const u32 *list, u32 count, u32 limit, u32 *out) {
  const Lanes l = lanes_of(point, extra);
  const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  u32 n = 0, i = 0;
  for (; i + 8 <= count; i += 8) {
    const u32 o = list[i];
    const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(list + i));
    // Eight entries in a row of objects (the common case) go together.
    const bool row = _mm256_movemask_epi8(_mm256_cmpeq_epi32(e, _mm256_add_epi32(_mm256_set1_epi32((i32)o), step))) == -1;
    if (row && o < limit && limit - o >= 8) {
      n = put(eight(pos[o], rad ? rad + o : nullptr, l), o, out, n);
    } else {
      for (u32 k = 0; k < 8; k++) out[n] = list[i + k] | Near_Filter::UNSURE, n += list[i + k] < limit;
    }
  }
  for (; i < count; i++) out[n] = list[i] | Near_Filter::UNSURE, n += list[i] < limit;
  return n;
}

__attribute__((target("avx2"))) void masks_avx2(const i32 (*pos)[3], const i32 *rad, const i32 *point, i32 extra,
                                                const u32 *first, const u32 *count, u32 n, u32 *mask, u32 *exact) {
  const Lanes l = lanes_of(point, extra);
  for (u32 k = 0; k < n; k++) {
    const Eight e = eight(pos[first[k]], rad ? rad + first[k] : nullptr, l);
    const u32 window = (1u << count[k]) - 1;
    mask[k] = OFFSETS.objects[e.kept] & window;
    exact[k] = (OFFSETS.objects[e.tame] & window) == window;
  }
}

}  // namespace

Near_Filter::Near_Filter(const i32 (*position)[3], const i32 *radius, const i32 *point, i64 extra)
    : position(position), radius(radius), point{point[0], point[1], point[2]}, extra((i32)extra) {
  auto tame = [](i64 v) { return v > -TAME && v < TAME; };
  vector = Has_Avx2 && tame(point[0]) && tame(point[1]) && tame(point[2]) && tame(extra);
}

u32 Near_Filter::in_run(u32 first, u32 end, u32 *out) const {
  if (first >= end) return 0;
  if (vector) return run_avx2(position, radius, point, extra, first, end, out);
  for (u32 o = first; o < end; o++) out[o - first] = o | UNSURE;
  return end - first;
}

void Near_Filter::masks_of(const u32 *first, const u32 *count, u32 n, u32 limit, u32 *mask, u32 *exact) const {
  bool fast = vector;
  for (u32 k = 0; k < n && fast; k++) fast = count[k] >= 1 && count[k] <= 8 && first[k] < limit && limit - first[k] >= 8;
  if (fast) return masks_avx2(position, radius, point, extra, first, count, n, mask, exact);
  for (u32 k = 0; k < n; k++) {
    const u32 c = count[k] > 8 ? 8 : count[k];
    mask[k] = (1u << c) - 1;
    exact[k] = 0;
  }
}

u32 Near_Filter::in_list(const u32 *list, u32 n, u32 limit, u32 *out) const {
  if (vector) return list_avx2(position, radius, point, extra, list, n, limit, out);
  u32 m = 0;
  for (u32 i = 0; i < n; i++) out[m] = list[i] | UNSURE, m += list[i] < limit;
  return m;
}
