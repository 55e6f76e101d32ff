// Angle arithmetic, the trigonometric tables, rotation matrices and random
// numbers in a range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/angles.h"
#include "core/fixed.h"
#include "graphics/draw2d.h"
#include "platform/neighbours.h"
#include "support/random_script.h"

namespace {

constexpr i32 ONE = 0x40000000;
const double Pi = 3.14159265358979323846;

// The tables as the files describe them: the first quadrant of cosines in
// 2.30 and the arctangents in angle units, each rounded to nearest.
void build_reference_tables() {
  static i32 quadrant[COS_FILE_ENTRIES];
  static i16 atan[ATAN_ENTRIES];
  for (int k = 0; k < COS_FILE_ENTRIES; k++) quadrant[k] = static_cast<i32>(std::llround(std::cos(k * 2 * Pi / 16384) * ONE));
  for (int k = 0; k < ATAN_ENTRIES; k++) atan[k] = static_cast<i16>(std::lround(std::atan(k / 2048.0) * 16384 / (2 * Pi)));
  build_trig_tables(quadrant, atan);
}

class AnglesTables : public ::testing::Test {
 protected:
  void SetUp() override { build_reference_tables(); }
};

TEST(AnglesArithmetic, AddAndDifference) {
  EXPECT_EQ(add_angles(16000, 1000), 616);
  EXPECT_EQ(add_angles(100, -200), 16284);
  EXPECT_EQ(add_angles(16383, 1), 0);
  EXPECT_EQ(add_angles(-16384, 0), 0);
  const struct { i32 a, b, d; } diffs[] = {
      {100, 16000, 484}, {16000, 100, -484}, {0, 8192, -8192}, {8192, 0, 8192},
      {5, 5, 0},         {0, 8193, 8191},    {8193, 0, -8191}, {4096, 0, 4096},
  };
  for (const auto &c : diffs) EXPECT_EQ(angle_difference(c.a, c.b), c.d) << c.a << " " << c.b;
  EXPECT_EQ(fold_angle_difference(100, 16000), 484);
  // Outside 0..16383 the plain difference can pass a half turn; the fold
  // brings it back once.
  EXPECT_EQ(angle_difference(20000, 0), 3616);
  EXPECT_EQ(angle_difference(0, -20000), 3616);
  EXPECT_EQ(angle_difference(30000, 100), 13516);
  EXPECT_EQ(fold_angle_difference(30000, 100), -2868);
}

// The sum and the difference against their definitions, over a grid of
// angles in and out of a turn and the i32 ends.
TEST(AnglesArithmetic, AddAndDifferenceOverAGrid) {
  std::vector<i32> v = {INT32_MIN, INT32_MIN + 1, -40000, -16385, -16384, -8193, -8192, -8191, -1, 0, 1,
                        8191,      8192,          8193,   16383,  16384,  16385, 40000, INT32_MAX - 1, INT32_MAX};
  for (i32 k = 0; k < 16384 + 64; k += 61) v.push_back(k);
  for (i32 a : v)
    for (i32 b : v) {
      i64 s = i64{a} + b;
      if (s >= 16384) s -= 16384;
      else if (s < 0) s += 16384;
      ASSERT_EQ(add_angles(a, b), static_cast<i32>(static_cast<u32>(s))) << a << " " << b;
      i64 d = a >= b ? i64{a} - b : i64{b} - a;
      if (a >= b) d = d > 8192 ? d - 16384 : d;
      else d = d > 8192 ? 16384 - d : -d;
      ASSERT_EQ(angle_difference(a, b), static_cast<i32>(static_cast<u32>(d))) << a << " " << b;
    }
}

// The scene camera's three angles each take their increment within one
// turn: its elevation, its heading and the third word.
TEST(AnglesArithmetic, TheSceneCameraTurnsWithinOneTurn) {
  Scene_Camera_Distance = 2048;
  Scene_Camera_Heading = 16300;
  Scene_Camera_Roll = 5;
  turn_scene_camera(100, 184, -10);
  EXPECT_EQ(Scene_Camera_Distance, 2148);
  EXPECT_EQ(Scene_Camera_Heading, 100);     // 16,484 is one turn and 100
  EXPECT_EQ(Scene_Camera_Roll, 16379);      // -5 is one turn less 5
  Scene_Camera_Distance = 2048;
  Scene_Camera_Heading = Scene_Camera_Roll = 0;
}

TEST(AnglesArithmetic, DegreesAndDistance) {
  const struct { i32 degrees, angle; } conv[] = {{90, 4096}, {1, 45}, {-90, -4096}, {-1, -45}, {360, 16384}, {0, 0}};
  for (const auto &c : conv) {
    i32 d = c.degrees;
    degrees_to_angle(&d);
    EXPECT_EQ(d, c.angle) << c.degrees;
  }
  EXPECT_FLOAT_EQ(angle_to_degrees(4096), 90.0f);
  EXPECT_FLOAT_EQ(angle_to_degrees(12288), 270.0f);
  EXPECT_FLOAT_EQ(angle_to_signed_degrees(12288), -90.0f);
  EXPECT_FLOAT_EQ(angle_to_signed_degrees(8192), 180.0f);
  EXPECT_FLOAT_EQ(angle_to_signed_degrees(4096), 90.0f);
  EXPECT_EQ(approx_distance_2d(3, 4), 5);     // 4 + 3 / 2
  EXPECT_EQ(approx_distance_2d(-4, 3), 5);
  EXPECT_EQ(approx_distance_2d(5, 5), 7);     // equal: ay + ax / 2
  EXPECT_EQ(sign_of(-3), -1);
  EXPECT_EQ(sign_of(0), 1);
  EXPECT_EQ(sign_of(7), 1);
}

TEST_F(AnglesTables, QuadrantsMirrorTheFirst) {
  EXPECT_EQ(Cos_Table[0], ONE);
  EXPECT_EQ(Sin_Table[0], 0);
  EXPECT_EQ(Cos_Table[4096], 0);
  EXPECT_EQ(Sin_Table[4096], ONE);
  EXPECT_EQ(Cos_Table[8192], -ONE);
  EXPECT_EQ(Sin_Table[8192], 0);
  EXPECT_EQ(Cos_Table[12288], 0);
  EXPECT_EQ(Sin_Table[12288], -ONE);
  for (int i = 1; i < 16384; i++) {
    ASSERT_EQ(Cos_Table[i], Cos_Table[16384 - i]) << i;                 // cos(-x) = cos x
    ASSERT_EQ(Sin_Table[i], -Sin_Table[16384 - i]) << i;                // sin(-x) = -sin x
    ASSERT_EQ(Sin_Table[i], Cos_Table[(i + 12288) % 16384]) << i;       // sin x = cos(x - 90)
    ASSERT_EQ(Cos_Table[(i + 8192) % 16384], -Cos_Table[i]) << i;      // half a turn
  }
  // A value away from the axes: cos 45 degrees in 2.30.
  EXPECT_EQ(Cos_Table[2048], 759250125);
  EXPECT_EQ(Sin_Table[2048], 759250125);
}

TEST_F(AnglesTables, AngleOfVectorFromPlusYTowardPlusX) {
  const struct { i32 x, y, angle; } cases[] = {
      {0, 1, 0},        {1, 0, 4096},      {0, -1, 8192},   {-1, 0, 12288}, {-1, 1, 14336},
      {0, 0, 0},        {1, 1, 2048},      {1, -1, 6144},   {-1, -1, 10240},
      {INT32_MIN, 0, 12288}, {0, INT32_MIN, 8192},
  };
  for (const auto &c : cases) EXPECT_EQ(angle_of_vector(c.x, c.y), c.angle) << c.x << " " << c.y;
  // Every result is an index of the tables, and the angle's own cosine and
  // sine point the same way as the vector.
  for (int deg = 0; deg < 360; deg += 7) {
    double r = deg * Pi / 180;
    i32 x = static_cast<i32>(std::lround(std::sin(r) * 100000)), y = static_cast<i32>(std::lround(std::cos(r) * 100000));
    i32 a = angle_of_vector(x, y);
    ASSERT_GE(a, 0);
    ASSERT_LT(a, 16384);
    EXPECT_NEAR(a, deg * 16384.0 / 360, 2.0) << deg;
  }
}

TEST_F(AnglesTables, AngleOfVectorLooksUpEntryTimesTwoPow19) {
  // (1000, 1000000): t = ratio_2_30 = 1073741, t >> 19 = 2, Atan_Table[2] = 3.
  EXPECT_EQ(Atan_Table[2], 3);
  EXPECT_EQ(angle_of_vector(1000, 1000000), 3);
  EXPECT_EQ(angle_of_vector(-1000, 1000000), 16381);
}

// The angle worked out the long way: the ratio of the two components in
// 2.30 (a / b truncated, +-1.0 when |b| <= |a|), its entry at t >> 19 with
// t's sign, then the quadrant.
i32 reference_angle(i32 x, i32 y) {
  auto ratio = [](i64 a, i64 b) -> i64 {
    if (a == 0) return 0;
    if (std::llabs(b) > std::llabs(a)) return a * (i64{1} << 30) / b;
    return ((a < 0) == (b < 0)) ? ONE : -ONE;
  };
  auto entry = [](i64 t) -> i64 { return t >= 0 ? Atan_Table[t >> 19] : -Atan_Table[(-t) >> 19]; };
  const i64 ax = std::llabs(i64{x}), ay = std::llabs(i64{y});
  i64 r;
  if (ay >= ax) {
    if (y == 0) return 0;
    const i64 a = entry(ratio(x, y));
    r = y < 0 ? a + 8192 : x < 0 ? a + 16384 : a;
  } else {
    r = (x >= 0 ? 4096 : 12288) - entry(ratio(y, x));
  }
  return static_cast<i32>(r > 16383 ? r - 16384 : r);
}

// A table whose entries all differ, so a neighbouring entry or a lost sign
// shows: every octant, both axes, equal magnitudes, the i32 ends, ratios
// just below and on an entry's boundary, and random vectors.
TEST(AnglesVectors, AngleOfVectorMatchesTheRatioIn2_30) {
  i16 atan[ATAN_ENTRIES];
  for (int k = 0; k < ATAN_ENTRIES; k++) atan[k] = static_cast<i16>((k * 37 + 5) % 2049);
  static i32 quadrant[COS_FILE_ENTRIES];
  build_trig_tables(quadrant, atan);
  std::vector<std::pair<i32, i32>> v;
  const i32 edges[] = {0, 1, -1, 2, -2, 2047, 2048, 2049, 1000000, -1000000, INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX - 1};
  for (i32 a : edges)
    for (i32 b : edges) v.push_back({a, b});
  // n / d just below and at k / 2048.
  for (i32 d : {3, 2047, 2049, 99991, 1 << 20, INT32_MAX}) {
    for (i64 k : {1, 5, 1023, 1024, 2047}) {
      const i64 n = k * d / 2048;
      for (i64 m : {n - 1, n, n + 1})
        if (m >= 0 && m <= d) {
          v.push_back({static_cast<i32>(m), d});
          v.push_back({-d, static_cast<i32>(-m)});
        }
    }
  }
  random_seed(99);
  for (int i = 0; i < 20000; i++) {
    const i32 shift = random_between_generator(0, 30);
    v.push_back({random_between_generator(INT32_MIN, INT32_MAX) >> shift, random_between_generator(INT32_MIN, INT32_MAX) >> shift});
  }
  for (auto [x, y] : v) ASSERT_EQ(angle_of_vector(x, y), reference_angle(x, y)) << x << " " << y;
  build_reference_tables();
}

// A matrix's entries in units of 1.0, row by row.
std::vector<int> units(const i32 *m) {
  std::vector<int> v;
  for (int k = 0; k < 9; k++) v.push_back(m[k] / ONE);
  return v;
}

const i32 Identity[9] = {ONE, 0, 0, 0, ONE, 0, 0, 0, ONE};

TEST_F(AnglesTables, MatrixStepsAndTheirOrder) {
  i32 m[9];
  build_rotation_matrix(m, 0, 0, 0);
  for (int k = 0; k < 9; k++) EXPECT_EQ(m[k], Identity[k]);

  const struct { i32 pitch, yaw, roll; std::vector<int> rows; } turns[] = {
      {0, 4096, 0, {0, 0, -1, 0, 1, 0, 1, 0, 0}},      // yaw a quarter turn
      {4096, 0, 0, {1, 0, 0, 0, 0, -1, 0, 1, 0}},      // pitch
      {0, 0, 4096, {0, -1, 0, 1, 0, 0, 0, 0, 1}},      // roll
      {0, -12288, 0, {0, 0, -1, 0, 1, 0, 1, 0, 0}},    // a negative angle takes a turn more
      {4096, 4096, 0, {0, 0, -1, -1, 0, 0, 0, 1, 0}},  // yaw first, then pitch
  };
  for (const auto &t : turns) {
    for (int k = 0; k < 9; k++) m[k] = Identity[k];
    rotate_matrix(m, t.pitch, t.yaw, t.roll);
    EXPECT_EQ(units(m), t.rows) << t.pitch << " " << t.yaw << " " << t.roll;
  }
  // build_rotation_matrix turns roll, pitch, yaw: pitch before yaw here.
  build_rotation_matrix(m, 4096, 4096, 0);
  EXPECT_EQ(units(m), (std::vector<int>{0, -1, 0, 0, 0, -1, 1, 0, 0}));
  // Exact 2.30 values for a quarter turn: no rounding creeps in.
  for (int k = 0; k < 9; k++) EXPECT_EQ(m[k] % ONE, 0);
}

TEST_F(AnglesTables, MatrixProductsRoundDown) {
  // An eighth of a turn: c = s = 0.7071 in 2.30. Each product of a 2.30
  // number rounds toward minus infinity: 0.7071 x -1 unit is -1, not 0.
  i32 m[9] = {-1, 0, 0, 0, ONE, 0, 0, 0, 0};
  rotate_matrix(m, 0, 2048, 0);
  EXPECT_EQ(m[0], -1);   // c x -1 - s x 0
  EXPECT_EQ(m[6], -1);   // s x -1 + c x 0
  EXPECT_EQ(m[4], ONE);
}

TEST(AnglesMatrices, NegateAndTranspose) {
  i32 m[9] = {1, 2, 3, 4, 5, 6, 7, 8, INT32_MIN};
  transpose_matrix(m);
  const i32 t[9] = {1, 4, 7, 2, 5, 8, 3, 6, INT32_MIN};
  for (int k = 0; k < 9; k++) EXPECT_EQ(m[k], t[k]);
  negate_matrix(m);
  EXPECT_EQ(m[1], -4);
  EXPECT_EQ(m[8], INT32_MIN);   // wraps, as the 32-bit negation does
}

class AnglesRandom : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_random_script();
    random_seed(0x55555555u);
  }
  void TearDown() override { clear_random_script(); }
};

TEST_F(AnglesRandom, MaskHalveAndClampFromTheInitialState) {
  // Generator values 0xFFFFF555, 0x00AAAAA0, 0x2AFF57FF, 0xE00055FF, 0xF55FD5AA.
  const struct { i32 min, max; std::vector<i32> values; } runs[] = {
      {0, 9, {5, 0, 7, 7, 5}},
      {100, 109, {105, 100, 100, 100, 100}},   // halved values fall below min
      {10, 3, {8, 3, 10, 10, 5}},              // the same as (3, 10)
      {3, 10, {8, 3, 10, 10, 5}},
      {5, 5, {5, 5, 5, 5, 5}},                 // mask 1: 6 is halved to 3, then 5
      {-5, 5, {0, -5, 5, 5, 5}},               // mask 15; 15 - 5 = 10 is halved to 5
  };
  for (const auto &run : runs) {
    random_seed(0x55555555u);
    std::vector<i32> got;
    for (size_t i = 0; i < run.values.size(); i++) got.push_back(random_between(run.min, run.max));
    EXPECT_EQ(got, run.values) << run.min << ".." << run.max;
  }
}

TEST_F(AnglesRandom, WideRanges) {
  EXPECT_EQ(random_between(0, 0x7FFFFFFF), 0x7FFFF555);          // mask 0x7FFFFFFF
  random_seed(0x55555555u);
  EXPECT_EQ(random_between(INT32_MIN, INT32_MAX), 0x7FFFF555);   // the full range: every bit
  random_seed(0x55555555u);
  EXPECT_EQ(random_between(-1, 0x7FFFFFFF), -1);   // 2^31 + 1 values: 32-bit mask, -2731 is clamped
}

TEST_F(AnglesRandom, DrawsOncePerCallEvenForOneValue) {
  random_between(5, 5);
  EXPECT_EQ(Random_State, 0xFFFFF555u);
}

TEST_F(AnglesRandom, ScriptedValuesAndRandomSign) {
  script_random_values({1, 0, 42});
  EXPECT_EQ(random_sign(7), -7);
  EXPECT_EQ(random_sign(7), 7);
  EXPECT_EQ(random_between(0, 100), 42);
  EXPECT_EQ(random_script_left(), 0);
  // Unscripted: the generator's own, which gives 1 first from this state.
  EXPECT_EQ(random_sign(7), -7);
  EXPECT_EQ(random_sign(7), 7);
}

TEST(AnglesVectors, NormalizeVector) {
  f32 r[3];
  normalize_vector(r, 3.0f, 4.0f, 0.0f);
  EXPECT_FLOAT_EQ(r[0], 0.6f);
  EXPECT_FLOAT_EQ(r[1], 0.8f);
  EXPECT_FLOAT_EQ(r[2], 0.0f);
  normalize_vector(r, 0.0f, -2.0f, 0.0f);
  EXPECT_FLOAT_EQ(r[1], -1.0f);
  r[0] = r[1] = r[2] = 9.0f;
  normalize_vector(r, 0.0f, 0.0f, 0.0f);   // no direction: zero, not NaN
  EXPECT_EQ(r[0], 0.0f);
  EXPECT_EQ(r[1], 0.0f);
  EXPECT_EQ(r[2], 0.0f);
}

TEST(AnglesVectors, WindowOffsetsFromTheCentreIn23_9) {
  Window w{};
  w.Center_X_9 = 320 << 9;
  w.Center_Y_9 = 240 << 9;
  Window *saved = Current_Window;
  Current_Window = &w;
  EXPECT_EQ(window_offset_x(0), -(320 << 9));
  EXPECT_EQ(window_offset_x(330 << 9), 10 << 9);
  EXPECT_EQ(window_offset_y(0), 240 << 9);          // y grows downward on screen
  EXPECT_EQ(window_offset_y(250 << 9), -(10 << 9));
  EXPECT_EQ(window_offset_x(-0x7FFFFFFF), -0x7FFFFFFF);   // saturated
  Current_Window = saved;
}

}  // namespace

namespace {

TEST(AnglesObjects, DistanceToTarget) {
  // Object 3 at (100, 0, 0) aims at object 4 at (100, -400, 1200): the
  // differences 0, 400, -1200 give 1200 + 400 / 2 + 0 = 1400.
  Object_Position_Store[3][0] = 100;
  Object_Position_Store[3][1] = 0;
  Object_Position_Store[3][2] = 0;
  Object_Position_Store[4][0] = 100;
  Object_Position_Store[4][1] = -400;
  Object_Position_Store[4][2] = 1200;
  Object_Target[3] = 4;
  EXPECT_EQ(distance_to_target(3), 1400);
  EXPECT_EQ(Target_Distance, 1400);
  // A target number outside the table measures nothing.
  Object_Target[3] = 5000;
  EXPECT_EQ(distance_to_target(3), 0);
  EXPECT_EQ(Target_Distance, 0);
  EXPECT_EQ(distance_to_target(-1), 0);
  Object_Target[3] = 0;
}

}  // namespace
