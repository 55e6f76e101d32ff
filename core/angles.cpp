// Angles, trigonometric tables, rotation matrices and random numbers in a
// range.
#include "core/angles.h"

#include <cmath>

#include "core/datafile.h"
#include "core/fixed.h"
#include "core/lefile.h"
#include "graphics/draw2d.h"
#include "graphics/library.h"
#include "graphics/messages.h"
#include "graphics/text.h"
#include "graphics/update.h"
#include "platform/keys.h"
#include "platform/neighbours.h"
#include "platform/startup.h"

i32 Cos_Table[ANGLE_TURN];
i32 Sin_Table[ANGLE_TURN];
i16 Atan_Table[ATAN_ENTRIES];
i32 Target_Distance;
i32 Trace_Matrix[12];

namespace {

inline i32 low32(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }
inline i32 negate(i32 v) { return static_cast<i32>(0u - static_cast<u32>(v)); }

// Reads "cos6.bin" into quadrant (4,096 entries); 0 or -1. The file is
// the first quadrant of the cosine in 2.30 and nothing more: it starts at
// 1.0 and falls, never below 0; anything else is damage, since matrices
// and lengths are built from it.
i32 read_cos_file(i32 *quadrant) {
  FILE *f = open_data_file("cos6.bin", "rb");
  if (!f) {
    status_error_message("Error opening 'cos6.bin'...");
    return -1;
  }
  bool ok = true;
  for (i32 k = 0; k < COS_FILE_ENTRIES && ok; k++) {
    ok = read_le_i32(f, &quadrant[k]) == 0 && quadrant[k] >= 0 && quadrant[k] <= FIXED_ONE_2_30 &&
         (k == 0 ? quadrant[0] == FIXED_ONE_2_30 : quadrant[k] <= quadrant[k - 1]);
  }
  if (ok) ok = fgetc(f) == EOF;
  fclose(f);
  if (!ok) {
    status_error_message("Error reading 'cos6.bin'...");
    return -1;
  }
  return 0;
}

// Reads "atan6.bin"; an entry outside 0..2048 counts as damage, since the
// angles made from it index the tables.
i32 read_atan_file(i16 *atan) {
  FILE *f = open_data_file("atan6.bin", "rb");
  if (!f) {
    status_error_message("Error opening 'atan6.bin'...");
    return -1;
  }
  for (i32 k = 0; k < ATAN_ENTRIES; k++) {
    if (read_le_i16(f, &atan[k]) != 0 || atan[k] < 0 || atan[k] > 2048) {
      fclose(f);
      status_error_message("Error reading 'atan6.bin'...");
      return -1;
    }
  }
  fclose(f);
  return 0;
}

// Rows are (row[0], row[1], row[2]) of m; a step replaces rows p and q by
// c * p - s * q and s * p + c * q (the old rows on the right-hand side).
void turn_rows(i32 *m, int p, int q, i32 angle) {
  if (angle == 0) return;
  angle &= ANGLE_TURN - 1;   // a negative angle takes one turn more
  i32 c = Cos_Table[angle], s = Sin_Table[angle];
  for (int k = 0; k < 3; k++) {
    i32 a = m[3 * p + k], b = m[3 * q + k];
    // The products are summed without saturation (wrapping).
    m[3 * p + k] = static_cast<i32>(static_cast<u32>(mul_2_30(c, a)) - static_cast<u32>(mul_2_30(s, b)));
    m[3 * q + k] = static_cast<i32>(static_cast<u32>(mul_2_30(s, a)) + static_cast<u32>(mul_2_30(c, b)));
  }
}

inline void turn_yaw(i32 *m, i32 a) { turn_rows(m, 0, 2, a); }
inline void turn_pitch(i32 *m, i32 a) { turn_rows(m, 1, 2, a); }
inline void turn_roll(i32 *m, i32 a) { turn_rows(m, 0, 1, a); }

const i32 Identity_2_30[9] = {FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30, 0, 0, 0, FIXED_ONE_2_30};

}  // namespace

void build_trig_tables(const i32 *first_quadrant, const i16 *atan) {
  // C(k) for k = 0..4096 from its own copy, so the mirroring never reads an
  // entry it has already overwritten.
  i32 c[COS_FILE_ENTRIES + 1];
  for (i32 k = 0; k < COS_FILE_ENTRIES; k++) c[k] = first_quadrant[k];
  c[COS_FILE_ENTRIES] = 0;
  for (i32 k = 0; k < ATAN_ENTRIES; k++) Atan_Table[k] = atan[k];
  for (i32 i = 0; i < ANGLE_TURN; i++) {
    if (i < 4096) {
      Cos_Table[i] = c[i];
      Sin_Table[i] = c[4096 - i];
    } else if (i < 8192) {
      Cos_Table[i] = negate(c[8192 - i]);
      Sin_Table[i] = c[i - 4096];
    } else if (i < 12288) {
      Cos_Table[i] = negate(c[i - 8192]);
      Sin_Table[i] = negate(c[12288 - i]);
    } else {
      Cos_Table[i] = c[16384 - i];
      Sin_Table[i] = negate(c[i - 12288]);
    }
  }
}

i32 read_trig_tables() {
  static i32 quadrant[COS_FILE_ENTRIES];
  static i16 atan[ATAN_ENTRIES];
  i32 r = read_cos_file(quadrant);
  if (r != 0) return r;
  r = read_atan_file(atan);
  if (r != 0) return r;
  build_trig_tables(quadrant, atan);
  return 0;
}

i32 fold_angle_difference(i32 a, i32 b) {
  i32 d = angle_difference(a, b);
  if (d > ANGLE_HALF_TURN) d = low32(static_cast<i64>(d) - ANGLE_TURN);
  return d;
}

void degrees_to_angle(i32 *degrees) { *degrees = low32(static_cast<i64>(*degrees) * ANGLE_TURN / 360); }

f32 angle_to_degrees(i32 a) { return static_cast<f32>(a) / 16384.0f * 360.0f; }

f32 angle_to_signed_degrees(i32 a) {
  if (a > ANGLE_HALF_TURN) return -static_cast<f32>(ANGLE_TURN - static_cast<i64>(a)) / 16384.0f * 360.0f;
  return angle_to_degrees(a);
}


void negate_matrix(i32 *m) {
  for (int k = 0; k < 9; k++) m[k] = negate(m[k]);
}

void transpose_matrix(i32 *m) {
  for (int r = 0; r < 3; r++)
    for (int c = r + 1; c < 3; c++) {
      i32 t = m[3 * r + c];
      m[3 * r + c] = m[3 * c + r];
      m[3 * c + r] = t;
    }
}

void rotate_matrix(i32 *m, i32 pitch, i32 yaw, i32 roll) {
  turn_yaw(m, yaw);
  turn_pitch(m, pitch);
  turn_roll(m, roll);
}

void build_rotation_matrix(i32 *m, i32 pitch, i32 yaw, i32 roll) {
  for (int k = 0; k < 9; k++) m[k] = Identity_2_30[k];
  turn_roll(m, roll);
  turn_pitch(m, pitch);
  turn_yaw(m, yaw);
}

i32 random_between_generator(i32 min, i32 max) {
  i32 r = random_next();   // drawn first, on every call
  if (min > max) {
    i32 t = min;
    min = max;
    max = t;
  }
  u32 n = static_cast<u32>(max) - static_cast<u32>(min) + 1u;   // 0 for the full range
  u32 mask;
  if (n == 0 || n > 0x80000000u) mask = 0xFFFFFFFFu;
  else if (n <= 2) mask = 1;
  else mask = 0xFFFFFFFFu >> __builtin_clz(n - 1);   // smallest 2^k - 1 >= n - 1
  i32 v = static_cast<i32>((static_cast<u32>(r) & mask) + static_cast<u32>(min));
  if (v > max) v >>= 1;   // the value itself, not v - min
  if (v < min || v > max) v = min;
  return v;
}

// Weak, so that a test program can put its scripted values in front of the
// generator; the game links this one.
__attribute__((weak)) i32 random_between(i32 min, i32 max) { return random_between_generator(min, max); }

i32 random_sign(i32 v) { return random_between(0, 1) == 1 ? negate(v) : v; }

i32 sign_of(i32 v) { return v < 0 ? -1 : 1; }

void normalize_vector(f32 *result, f32 x, f32 y, f32 z) {
  f64 sum = static_cast<f64>(x) * x + static_cast<f64>(y) * y + static_cast<f64>(z) * z;
  f32 length = static_cast<f32>(std::pow(sum, 0.5));
  if (length == 0.0f) {   // a zero vector has no direction: it stays zero
    result[0] = result[1] = result[2] = 0.0f;
    return;
  }
  result[0] = x / length;
  result[1] = y / length;
  result[2] = z / length;
}

i32 window_offset_x(i32 x) { return sat_sub(x, Current_Window ? Current_Window->Center_X_9 : 0); }

i32 window_offset_y(i32 y) { return sat_sub(Current_Window ? Current_Window->Center_Y_9 : 0, y); }

i32 load_trig_tables() {
  if (read_trig_tables() == 0) return 0;
  debug_log("trigonometric tables missing or damaged: exit code %ld", static_cast<long>(EXIT_NO_TRIG_TABLES));
  set_startup_failure(EXIT_NO_TRIG_TABLES);
  Quit_Flag = 1;
  return EXIT_NO_TRIG_TABLES;
}

void turn_scene_camera(i32 d1, i32 d2, i32 d3) {
  Scene_Camera_Distance = add_angles(Scene_Camera_Distance, d1);
  Scene_Camera_Heading = add_angles(Scene_Camera_Heading, d2);
  Scene_Camera_Roll = add_angles(Scene_Camera_Roll, d3);
}

void dump_matrix() {
  static i32 row = 0;
  set_screen_buffering(1);
  if (History_Rows > 0) {
    const i32 *m = Trace_Matrix;
    const char *const decimal[3] = {"(0=%10ld  1=%10ld  2=%10ld  3=%10ld)", "(4=%10ld  5=%10ld  6=%10ld  7=%10ld)",
                                    "(8=%10ld  9=%10ld 10=%10ld 11=%10ld)"};
    for (int r = 0; r < 3; r++) {
      const i32 *w = m + 4 * r;
      print_at_cell(row, 0, decimal[r], static_cast<long>(w[0]), static_cast<long>(w[1]), static_cast<long>(w[2]),
                    static_cast<long>(w[3]));
      row = (row + 1) % 24;
      print_at_cell(row, 0, "(   %08lXh     %08lXh     %08lXh     %08lXh)", static_cast<unsigned long>(static_cast<u32>(w[0])),
                    static_cast<unsigned long>(static_cast<u32>(w[1])), static_cast<unsigned long>(static_cast<u32>(w[2])),
                    static_cast<unsigned long>(static_cast<u32>(w[3])));
      row = (row + 1) % 24;
    }
    print_at_cell(row, 0, "%44s", "");
    update_screen();
  }
  if (History_Wait == 1) wait_key();
}

i32 distance_to_target(i32 object) {
  // A number outside the object table measures nothing.
  if (object < 0 || object >= 5000 || Object_Target[object] < 0 || Object_Target[object] >= 5000) {
    Target_Distance = 0;
    return 0;
  }
  const i32 *a = Object_Position_Store[object];
  const i32 *b = Object_Position_Store[Object_Target[object]];
  // 32-bit differences, wrapping as the positions' own arithmetic does.
  i32 d[3];
  for (int k = 0; k < 3; k++) d[k] = static_cast<i32>(static_cast<u32>(a[k]) - static_cast<u32>(b[k]));
  Target_Distance = approx_length3(d[0], d[1], d[2]);
  return Target_Distance;
}
