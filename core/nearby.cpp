#include "core/nearby.h"

#include "core/lanes8.h"

namespace {

// Eight objects at a time in 32-bit lanes. Where the point, the extra and
// an object's coordinates and radius all lie within +-2^29, its differences
// fit 30 bits and approx_length8 gives approx_length_of's value exactly:
// the test is the exact one. An object with any value outside that range
// is kept.
constexpr i32 TAME = 1 << 29;

struct Lanes {
  __m256i px, py, pz, extra;
};

// Objects o..o+7: the lanes kept and the lanes whose values are all in the
// fast range. Without radii (r null) every radius is 0.
struct Eight {
  u32 kept, tame;
};
__attribute__((target("avx2"))) inline Eight eight(const i32 *p, const i32 *r, const Lanes &l) {
  const Xyz8 c = load_xyz8(p);
  const __m256i rad = r ? load_in_lane_order(r) : _mm256_setzero_si256();
  const __m256i big = _mm256_or_si256(_mm256_or_si256(_mm256_abs_epi32(c.x), _mm256_abs_epi32(c.y)),
                                      _mm256_or_si256(_mm256_abs_epi32(c.z), _mm256_abs_epi32(rad)));
  const __m256i tame = _mm256_cmpeq_epi32(_mm256_srli_epi32(big, 29), _mm256_setzero_si256());
  const __m256i length = approx_length8(_mm256_abs_epi32(_mm256_sub_epi32(c.x, l.px)),
                                        _mm256_abs_epi32(_mm256_sub_epi32(c.y, l.py)),
                                        _mm256_abs_epi32(_mm256_sub_epi32(c.z, l.pz)));
  const __m256i out = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_add_epi32(rad, l.extra), length), tame);
  return {(u32)_mm256_movemask_ps(_mm256_castsi256_ps(out)) ^ 0xFF, (u32)_mm256_movemask_ps(_mm256_castsi256_ps(tame))};
}

__attribute__((target("avx2"))) inline Lanes lanes_of(const i32 *point, i32 extra) {
  return {_mm256_set1_epi32(point[0]), _mm256_set1_epi32(point[1]), _mm256_set1_epi32(point[2]),
          _mm256_set1_epi32(extra)};
}

// Writes the kept objects of o..o+7 at out + n (those not in the fast
// range marked UNSURE), eight entries whatever the count: out has room.
__attribute__((target("avx2,popcnt"))) inline u32 put(const Eight &e, u32 o, u32 *out, u32 n) {
  const u32 kept_objects = LANE_TO_OBJECT_BITS[e.kept];
  const __m128i at = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(BIT_POSITIONS[kept_objects].data()));
  const __m256i offsets = _mm256_cvtepu8_epi32(at);
  __m256i kept = _mm256_add_epi32(offsets, _mm256_set1_epi32((i32)o));
  if (e.tame != 0xFF) {
    const __m256i wild = _mm256_srlv_epi32(_mm256_set1_epi32((i32)(~LANE_TO_OBJECT_BITS[e.tame] & 0xFF)), offsets);
    kept = _mm256_or_si256(kept, _mm256_slli_epi32(wild, 31));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + n), kept);
  return n + (u32)__builtin_popcount(kept_objects);
}

__attribute__((target("avx2,popcnt"))) u32 run_avx2(const i32 (*pos)[3], const i32 *rad, const i32 *point, i32 extra, u32 o,
                                             u32 end, u32 *out) {
  const Lanes l = lanes_of(point, extra);
  u32 n = 0;
  for (; o + 8 <= end; o += 8) n = put(eight(pos[o], rad ? rad + o : nullptr, l), o, out, n);
  for (; o < end; o++) out[n++] = o | Near_Filter::UNSURE;
  return n;
}

__attribute__((target("avx2,popcnt"))) u32 list_avx2(const i32 (*pos)[3], const i32 *rad, const i32 *point, i32 extra,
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
    mask[k] = LANE_TO_OBJECT_BITS[e.kept] & window;
    exact[k] = (LANE_TO_OBJECT_BITS[e.tame] & window) == window;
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
