// Eight objects' i32[3] coordinates (in a row) in AVX2 lanes, the layout the
// blast passes and the look-ahead share: three loads and blends leave lane
// l with object LANE_OBJECT[l] of the eight.
#pragma once
#include <immintrin.h>

#include <array>

#include "core/types.h"

// AVX2 with POPCNT, for the passes written for them (others take plain loops).
inline const bool Has_Avx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}();

constexpr i32 LANE_OBJECT[8] = {0, 3, 6, 1, 4, 7, 2, 5};
// Lane bits to object bits.
constexpr std::array<u8, 256> LANE_TO_OBJECT_BITS = [] {
  std::array<u8, 256> t{};
  for (u32 m = 0; m < 256; ++m)
    for (i32 l = 0; l < 8; ++l) t[m] |= (u8)(((m >> l) & 1) << LANE_OBJECT[l]);
  return t;
}();
// The positions of the set bits of a byte, lowest first.
constexpr std::array<std::array<u8, 8>, 256> BIT_POSITIONS = [] {
  std::array<std::array<u8, 8>, 256> t{};
  for (u32 m = 0; m < 256; ++m)
    for (u32 k = 0, at = 0; k < 8; ++k)
      if ((m >> k) & 1) t[m][at++] = (u8)k;
  return t;
}();

struct Xyz8 {
  __m256i x, y, z;
};

// The coordinates of the eight objects from p, each axis in lane order.
__attribute__((target("avx2"))) inline Xyz8 load_xyz8(const i32 *p) {
  const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));        // x0 y0 z0 x1 y1 z1 x2 y2
  const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 8));    // z2 x3 y3 z3 x4 y4 z4 x5
  const __m256i v2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 16));   // y5 z5 x6 y6 z6 x7 y7 z7
  // The blends leave y turned by one lane and z by two.
  return {_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x92), v2, 0x24),
          _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x24), v2, 0x49),
                                      _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0)),
          _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x49), v2, 0x92),
                                      _mm256_setr_epi32(2, 3, 4, 5, 6, 7, 0, 1))};
}

// Eight values of the objects in a row (radii), in lane order.
__attribute__((target("avx2"))) inline __m256i load_in_lane_order(const i32 *v) {
  return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(v)),
                                     _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
}

// approx_length_of of magnitudes below 2^30: hi + (mid >> 1) + (lo >> 2),
// below 2^31, so exact in 32 bits.
__attribute__((target("avx2"))) inline __m256i approx_length8(__m256i ax, __m256i ay, __m256i az) {
  const __m256i hi = _mm256_max_epi32(ax, _mm256_max_epi32(ay, az));
  const __m256i lo = _mm256_min_epi32(ax, _mm256_min_epi32(ay, az));
  const __m256i mid = _mm256_sub_epi32(_mm256_add_epi32(ax, _mm256_add_epi32(ay, az)), _mm256_add_epi32(hi, lo));
  return _mm256_add_epi32(hi, _mm256_add_epi32(_mm256_srli_epi32(mid, 1), _mm256_srli_epi32(lo, 2)));
}
