// Fixed-point arithmetic and the pseudo-random generator.
// Formats: 2.30 (1.0 = 0x40000000), 22.10 (1.0 = 1024), 23.9 (1.0 = 512).
// Saturated results are 0x7FFFFFFF and 0x80000001, never 0x80000000.
#pragma once
#include <cstdint>

#include "core/types.h"

constexpr i32 FIXED_ONE_2_30 = 0x40000000;
constexpr i32 FIXED_SAT_MAX = 0x7FFFFFFF;
constexpr i32 FIXED_SAT_MIN = -0x7FFFFFFF;   // 0x80000001

extern i32 Work_Vector[3];          // the vector rotate_vector turns in place
extern u32 Random_State;            // with bit 0 of Random_Carry: the 33-bit register
extern u32 Random_Carry;
constexpr u32 RANDOM_START_SEED = 0x55555555u;   // both words at program start

// floor(a * b / 2^30), wrapped to 32 bits
inline i32 mul_2_30(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(static_cast<u64>((static_cast<i64>(a) * b) >> 30))); }
i32 mul_22_10(i32 a, i32 b);        // floor(a * b / 2^10)
i32 mul_shift_18(i32 a, i32 b);     // floor(a * b / 2^18)
i32 ratio_2_30(i32 a, i32 b);       // a / b in 2.30, +-1.0 when |b| <= |a|
i32 div_shift_22(i32 a, i32 b);     // truncate(a * 2^22 / b), 0 for a or b 0
i32 div_22_10(i32 a, i32 b);        // truncate(a * 2^10 / b), 0 for a or b 0
i32 div_23_9(i32 a, i32 b);         // truncate(a * 2^9 / b), 0 for a or b 0
i32 abs_ratio_21(i32 a, i32 b);     // |truncate(a * 2^21 / b)|, max when |b| < 5000
i32 mul_div(i32 a, i32 b, i32 c);   // a * b / c, rounded, saturated
// a * Projection_Scale / z (or Projection_Scale_9, for 23.9 screen
// coordinates), rounded like mul_div; the scales live with the field of view.
i32 project_coordinate(i32 a, i32 z);
i32 project_coordinate_9(i32 a, i32 z);
inline i32 fixed5_to_int(i32 a) { return (a >> 5) + ((a >> 4) & 1); }
inline i32 fixed9_to_int(i32 a) { return (a >> 9) + ((a >> 8) & 1); }
// Small and called per vertex and per face: defined here to be inlined.
inline i32 sat_add(i32 a, i32 b) {
  i64 s = static_cast<i64>(a) + b;
  if (s > INT32_MAX || s < INT32_MIN) return b < 0 ? FIXED_SAT_MIN : FIXED_SAT_MAX;
  return static_cast<i32>(s);
}
inline i32 sat_sub(i32 a, i32 b) {
  i64 s = static_cast<i64>(a) - b;
  if (s > INT32_MAX || s < INT32_MIN) return b < 0 ? FIXED_SAT_MAX : FIXED_SAT_MIN;
  return static_cast<i32>(s);
}
inline i32 sat_mul(i32 a, i32 b) {
  i64 p = static_cast<i64>(a) * b;
  if (p > INT32_MAX || p < INT32_MIN) return (a < 0) == (b < 0) ? FIXED_SAT_MAX : FIXED_SAT_MIN;
  return static_cast<i32>(p);
}
// Larger and smaller of two without a branch, for loops over many objects
// where which one wins changes from one to the next.
inline i64 branchless_max(i64 a, i64 b) { return a ^ ((a ^ b) & -static_cast<i64>(a < b)); }
inline i64 branchless_min(i64 a, i64 b) { return b ^ ((a ^ b) & -static_cast<i64>(a < b)); }
// approx_length3 from the magnitudes of an offset's components (each at
// most 2^32), inline and without a branch: a component beyond the i32
// range, which approx_length3 would see clamped, saturates the sum either
// way.
inline i64 approx_length_of(i64 d0, i64 d1, i64 d2) {
  const i64 hi = branchless_max(d0, branchless_max(d1, d2)), lo = branchless_min(d0, branchless_min(d1, d2));
  return branchless_min(hi + ((d0 + d1 + d2 - hi - lo) >> 1) + (lo >> 2), INT32_MAX);
}
i32 approx_length3(i32 x, i32 y, i32 z);
i32 length3(i32 x, i32 y, i32 z);
void rotate_vector(const i32 *m);   // Work_Vector = m x Work_Vector
i32 random_next();
void random_seed(u32 s);
