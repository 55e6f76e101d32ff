// Fixed-point arithmetic and the pseudo-random generator. Every product is
// taken in 64 bits and narrowed as each routine says, so nothing overflows a
// signed 32-bit word on the way.
#include "core/fixed.h"
#include "graphics/update.h"

i32 Work_Vector[3];
u32 Random_State = RANDOM_START_SEED;
u32 Random_Carry = RANDOM_START_SEED;

namespace {

// Narrowing to the low 32 bits (two's complement, as the products are kept).
inline i32 low32(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }

inline i32 saturate(bool negative) { return negative ? FIXED_SAT_MIN : FIXED_SAT_MAX; }

// Quotients that the callers keep in range; one that is not saturates
// instead of wrapping.
inline i32 clamp_quotient(i64 q) {
  if (q > FIXED_SAT_MAX) return FIXED_SAT_MAX;
  if (q < FIXED_SAT_MIN) return FIXED_SAT_MIN;
  return static_cast<i32>(q);
}

inline u32 magnitude(i32 v) { return v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v); }

// Steps 3 to 5 of the rounded quotient shared by mul_div and the projections:
// p the product of the magnitudes, d the divisor's magnitude (not 0).
i32 rounded_quotient(u64 p, u32 d, bool negative) {
  if (p >= (static_cast<u64>(d) << 31)) return saturate(negative);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // The quotient fits 32 bits, so the 64-by-32 division does (a fraction of
  // the 64-bit one's time, once per projected corner).
  u32 q32, r32;
  __asm__("divl %4" : "=a"(q32), "=d"(r32) : "a"(static_cast<u32>(p)), "d"(static_cast<u32>(p >> 32)), "rm"(d));
  u64 q = q32, r = r32;
#else
  u64 q = p / d;
  u64 r = p % d;
#endif
  // The threshold is floor(d / 2): a divisor of 1 always rounds up.
  if (r >= d / 2 && q != 0x7FFFFFFFu) q++;
  i32 v = static_cast<i32>(q);
  return negative ? -v : v;
}

i32 project(i32 a, i32 z, i32 scale) {
  if (a == 0) return 0;
  bool negative = (a ^ z) < 0;
  if (z == 0) return saturate(negative);
  u64 p = static_cast<u64>(magnitude(a)) * magnitude(scale);
  return rounded_quotient(p, magnitude(z), negative);
}

inline int highest_bit(u64 v) { return 63 - __builtin_clzll(v); }

}  // namespace

i32 mul_22_10(i32 a, i32 b) { return low32((static_cast<i64>(a) * b) >> 10); }
i32 mul_shift_18(i32 a, i32 b) { return low32((static_cast<i64>(a) * b) >> 18); }

i32 ratio_2_30(i32 a, i32 b) {
  if (a == 0) return 0;
  if (magnitude(b) > magnitude(a)) return static_cast<i32>(static_cast<i64>(a) * (i64{1} << 30) / b);
  bool same_sign = (a < 0) == (b < 0);   // b = 0 counts as positive
  return same_sign ? FIXED_ONE_2_30 : -FIXED_ONE_2_30;
}

i32 div_shift_22(i32 a, i32 b) {
  if (a == 0 || b == 0) return 0;
  return clamp_quotient(static_cast<i64>(a) * (i64{1} << 22) / b);
}

i32 div_22_10(i32 a, i32 b) {
  if (a == 0 || b == 0) return 0;
  return clamp_quotient(static_cast<i64>(a) * (i64{1} << 10) / b);
}

i32 div_23_9(i32 a, i32 b) {
  if (a == 0 || b == 0) return 0;
  return clamp_quotient(static_cast<i64>(a) * (i64{1} << 9) / b);
}

i32 abs_ratio_21(i32 a, i32 b) {
  if (a == 0) return 0;
  if (b > -5000 && b < 5000) return FIXED_SAT_MAX;   // b = 0 included
  i64 q = static_cast<i64>(a) * (i64{1} << 21) / b;
  if (q < 0) q = -q;
  return clamp_quotient(q);
}

i32 mul_div(i32 a, i32 b, i32 c) {
  if (a == 0 || b == 0) return 0;
  bool negative = (a ^ b ^ c) < 0;
  if (c == 0) return saturate(negative);
  u64 p = static_cast<u64>(magnitude(a)) * magnitude(b);
  return rounded_quotient(p, magnitude(c), negative);
}

i32 project_coordinate(i32 a, i32 z) { return project(a, z, Projection_Scale); }
i32 project_coordinate_9(i32 a, i32 z) { return project(a, z, Projection_Scale_9); }



i32 approx_length3(i32 x, i32 y, i32 z) {
  u32 ax = magnitude(x), ay = magnitude(y), az = magnitude(z);
  u32 hi = ax, mid = ay, lo = az;
  if (hi < mid) { u32 t = hi; hi = mid; mid = t; }
  if (mid < lo) { u32 t = mid; mid = lo; lo = t; }
  if (hi < mid) { u32 t = hi; hi = mid; mid = t; }
  u64 sum = static_cast<u64>(hi) + (mid >> 1) + (lo >> 2);
  if (sum > static_cast<u64>(INT32_MAX)) return FIXED_SAT_MAX;
  return static_cast<i32>(sum);
}

i32 length3(i32 x, i32 y, i32 z) {
  // Each square is below 2^62, so the sum of three fits unsigned 64 bits.
  u64 s = static_cast<u64>(static_cast<i64>(x) * x) + static_cast<u64>(static_cast<i64>(y) * y) +
          static_cast<u64>(static_cast<i64>(z) * z);
  if (s >= (u64{1} << 60)) return FIXED_SAT_MAX;
  if (s <= 1) return static_cast<i32>(s);
  // A fixed number of Newton steps from a power-of-two guess, not a
  // convergence test: the step count is part of the result.
  int n = highest_bit(s);
  u64 g = static_cast<u32>(s >> (n / 2 + 1));
  int steps = s < (u64{1} << 31) ? 4 : 5;
  for (int i = 0; i < steps; i++) g = static_cast<u32>((g * g + s) / (2 * g));
  return static_cast<i32>(g);
}

void rotate_vector(const i32 *m) {
  i32 x = Work_Vector[0], y = Work_Vector[1], z = Work_Vector[2];
  for (int r = 0; r < 3; r++) {
    // The three products are summed without saturation (wrapping).
    u32 s = static_cast<u32>(mul_2_30(m[3 * r], x)) + static_cast<u32>(mul_2_30(m[3 * r + 1], y)) +
            static_cast<u32>(mul_2_30(m[3 * r + 2], z));
    Work_Vector[r] = static_cast<i32>(s);
  }
}

i32 random_next() {
  u32 s = Random_State;
  u32 c = Random_Carry & 1u;
  u32 t = (c << 31) | (s >> 1);
  Random_Carry = (Random_Carry & ~1u) | (s & 1u);
  t ^= s << 12;
  u32 r = t ^ (t >> 20);
  Random_State = r;
  return static_cast<i32>(r);
}

void random_seed(u32 s) {
  Random_State = s;
  Random_Carry = s;
}
