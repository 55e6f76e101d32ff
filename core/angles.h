// Angles (16,384 units a turn), the trigonometric tables, 3 x 3 rotation
// matrices in 2.30 and random numbers in a range.
#pragma once
#include "core/types.h"

constexpr i32 ANGLE_TURN = 16384;
constexpr i32 ANGLE_HALF_TURN = 8192;
constexpr i32 ANGLE_QUARTER_TURN = 4096;
constexpr i32 COS_FILE_ENTRIES = 4096;   // "cos6.bin": the first quadrant
constexpr i32 ATAN_ENTRIES = 2049;       // "atan6.bin"

extern i32 Cos_Table[ANGLE_TURN];        // cosine of every angle unit in 2.30
extern i32 Sin_Table[ANGLE_TURN];
extern i16 Atan_Table[ATAN_ENTRIES];     // angle whose tangent is k / 2048
extern i32 Target_Distance;              // the last distance_to_target
// The 12 words dump_matrix shows, as three rows of four.
extern i32 Trace_Matrix[12];

// Reads both table files and mirrors the quadrants. A missing or damaged
// file shows its status message and ends the start-up with
// EXIT_NO_TRIG_TABLES (set_startup_failure and Quit_Flag), which is also
// returned; 0 when the tables are loaded.
i32 load_trig_tables();
// The reading alone: 0, or -1 after the message.
i32 read_trig_tables();
// Fills the tables from a first quadrant of 4,096 cosines and the 2,049
// arctangents, as read from the files.
void build_trig_tables(const i32 *first_quadrant, const i16 *atan);

// In the header, written as selects: the look-ahead works these out for
// every obstacle, whose angles fall on either side at random.
inline i32 add_angles(i32 a, i32 b) {
  const i64 s = static_cast<i64>(a) + b;
  const i64 r = s - (s >= ANGLE_TURN ? ANGLE_TURN : 0) + (s < 0 ? ANGLE_TURN : 0);
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(r)));
}
// a - b brought within a half turn by one turn at most.
inline i32 angle_difference(i32 a, i32 b) {
  const i64 e = static_cast<i64>(a) - b;
  const i64 d = e - (e > ANGLE_HALF_TURN ? ANGLE_TURN : 0) + (e < -ANGLE_HALF_TURN ? ANGLE_TURN : 0);
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(d)));
}
i32 fold_angle_difference(i32 a, i32 b);
void degrees_to_angle(i32 *degrees);
f32 angle_to_degrees(i32 a);
f32 angle_to_signed_degrees(i32 a);
inline i32 approx_distance_2d(i32 x, i32 y) {
  const i64 ax = x < 0 ? -static_cast<i64>(x) : x, ay = y < 0 ? -static_cast<i64>(y) : y;
  return static_cast<i32>(static_cast<u32>(static_cast<u64>(ax > ay ? ax + (ay >> 1) : ay + (ax >> 1))));
}
i32 distance_to_target(i32 object);
// The angle of (x, y) from the table: the smaller magnitude over the
// larger is a ratio in 2.30 of which the table takes the top 11 fraction
// bits, i.e. floor(smaller x 2048 / larger), with the sign of x times y
// (+ when the ratio truncates to 0); then the octant's base. Worked out
// with masks, not branches: the look-ahead's directions fall anywhere.
inline i32 angle_of_vector(i32 x, i32 y) {
  const i64 ax = x < 0 ? -static_cast<i64>(x) : x, ay = y < 0 ? -static_cast<i64>(y) : y;
  const i64 num = ax < ay ? ax : ay, den = ax < ay ? ay : ax;
  if (den == 0) return 0;   // the zero vector
  // The quotient below 2^12 through a double (the dividend is below 2^43,
  // so exact) and one correction: rounding can only carry it up by one.
  const i64 scaled = num << 11;
  i64 index = static_cast<i64>(static_cast<double>(scaled) / static_cast<double>(den));
  index -= index * den > scaled;
  const i32 entry = Atan_Table[index];
  const i32 neg = static_cast<i32>(((x ^ y) < 0) & ((num << 30) >= den));
  const i32 a = (entry ^ -neg) + neg;
  const i32 sx = x < 0, sy = y < 0, steep = ay >= ax;
  // Steep (|y| >= |x|): a from the y axis, 8,192 below it, a turn less
  // left of it; otherwise a quarter or three quarters less a.
  const i32 base = steep ? 8192 * sy + 16384 * (sx & (sy ^ 1)) : 4096 + 8192 * sx;
  const i32 flip = steep - 1;   // 0 or -1
  const i32 result = base + ((a ^ flip) - flip);
  return result - 16384 * (result > 16383);
}

void negate_matrix(i32 *m);
void transpose_matrix(i32 *m);
void rotate_matrix(i32 *m, i32 pitch, i32 yaw, i32 roll);
void build_rotation_matrix(i32 *m, i32 pitch, i32 yaw, i32 roll);

// random_between may be replaced by a test program that scripts the values
// (tests/support/random_script.h); random_between_generator is always the
// generator's own.
i32 random_between(i32 min, i32 max);
i32 random_between_generator(i32 min, i32 max);
i32 random_sign(i32 v);
i32 sign_of(i32 v);

void normalize_vector(f32 *result, f32 x, f32 y, f32 z);
i32 window_offset_x(i32 x);
i32 window_offset_y(i32 y);
void turn_scene_camera(i32 d1, i32 d2, i32 d3);
void dump_matrix();
