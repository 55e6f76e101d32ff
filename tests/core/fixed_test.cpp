// Fixed-point products, quotients, saturation, lengths and the generator.
#include <gtest/gtest.h>

#include <climits>

#include "core/fixed.h"
#include "graphics/update.h"

namespace {

constexpr i32 MAX = 0x7FFFFFFF;
constexpr i32 MIN_SAT = -0x7FFFFFFF;   // 0x80000001
constexpr i32 ONE = 0x40000000;

struct Case2 { i32 a, b, expected; };
struct Case3 { i32 a, b, c, expected; };

TEST(FixedProducts, RoundDownNotTowardZero) {
  const Case2 cases[] = {
      {ONE, ONE, ONE},                    // 1.0 x 1.0
      {-1, 1, -1},                        // floor, not 0
      {ONE / 2, ONE / 2, ONE / 4},        // 0.5 x 0.5
      {-ONE, 300, -300},
      {ONE, -ONE, -ONE},
  };
  for (const Case2 &c : cases) EXPECT_EQ(mul_2_30(c.a, c.b), c.expected) << c.a << " " << c.b;
  EXPECT_EQ(mul_22_10(1536, 1024), 1536);        // 1.5 x 1.0 in 22.10
  EXPECT_EQ(mul_22_10(-1, 1), -1);
  EXPECT_EQ(mul_shift_18(1 << 18, 5), 5);
  EXPECT_EQ(mul_shift_18(-1, 1), -1);
}

TEST(FixedQuotients, Ratio230) {
  const Case2 cases[] = {
      {1, 2, 0x20000000}, {2, 2, ONE},  {5, 0, ONE},   {-5, 0, -ONE}, {2, -2, -ONE},
      {0, 0, 0},          {0, -7, 0},   {-1, 4, -ONE / 4},
      {-2, -2, ONE},      {7, -3, -ONE},   // |b| <= |a|: the sign decides
      {INT_MIN, INT_MIN, ONE},
      {1 << 29, INT_MIN, -ONE / 4},   // 0.25 of 2^31, negative
      {1, INT_MIN, 0},                // -0.5 of one unit, truncated
  };
  for (const Case2 &c : cases) EXPECT_EQ(ratio_2_30(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(FixedQuotients, TruncatingDivisions) {
  EXPECT_EQ(div_shift_22(1, 2), 1 << 21);
  EXPECT_EQ(div_shift_22(-1, 2), -(1 << 21));
  EXPECT_EQ(div_shift_22(0, 5), 0);
  EXPECT_EQ(div_shift_22(5, 0), 0);
  EXPECT_EQ(div_22_10(3, 2), 1536);
  EXPECT_EQ(div_22_10(7, 0), 0);
  EXPECT_EQ(div_23_9(1, 3), 170);      // 512 / 3 = 170.67
  EXPECT_EQ(div_23_9(-1, 3), -170);    // toward zero, not -171
  EXPECT_EQ(div_23_9(0, 0), 0);
  // Quotients beyond 32 bits do not trap; they saturate.
  EXPECT_EQ(div_22_10(MAX, 1), MAX);
  EXPECT_EQ(div_22_10(INT_MIN, 1), MIN_SAT);
  EXPECT_EQ(div_shift_22(INT_MIN, -1), MAX);
}

TEST(FixedQuotients, AbsRatio21IsThePerspectiveDivide) {
  const Case2 cases[] = {
      {1, 4999, MAX},  {1, -4999, MAX}, {1, 0, MAX},   {0, 0, 0},
      {-5000, 5000, 2097152},   {-5000, -5000, 2097152}, {5000, -5000, 2097152},
      {1, 5000, 419},           // 2^21 / 5000 = 419.4
      {INT_MIN, 5000, MAX},     // beyond 32 bits
  };
  for (const Case2 &c : cases) EXPECT_EQ(abs_ratio_21(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(FixedMulDiv, RoundsOnHalfTheDivisorRoundedDown) {
  const Case3 cases[] = {
      {7, 1, 2, 4},       {-7, 1, 2, -4},   {4, 1, 3, 2},   {5, 1, 1, 6},
      {1, 1, 0, MAX},     {-1, 1, 0, MIN_SAT},
      {1, 1, 3, 1},       // remainder 1 >= floor(3 / 2)
      {6, 1, -4, -2},     // -1.5 away from zero
      {5, 1, -4, -1},     // -1.25
      {-3, -3, 10, 1},    // 0.9, sign of a ^ b ^ c positive
      {0, 5, 0, 0},       // a zero product wins over the zero divisor
      {3, 0, 0, 0},
      {1 << 20, 1 << 20, 1 << 10, 1 << 30},
      {MAX, 1, 1, MAX},   // no rounding past the largest value
      {MAX, 2, 1, MAX},   {-MAX, 2, 1, MIN_SAT},
      {INT_MIN, 1, 1, MIN_SAT},   // 2^31 does not fit: never 0x80000000
      {INT_MIN, INT_MIN, INT_MIN, MIN_SAT},
      {INT_MIN, -1, INT_MIN, -1},       // 2^31 / 2^31, sign of a ^ b ^ c negative
  };
  for (const Case3 &c : cases) EXPECT_EQ(mul_div(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// The projection scales are globals of the field of view; each test sets them.
class FixedProjection : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Projection_Scale;
    saved_9_ = Projection_Scale_9;
    Projection_Scale = 640;
    Projection_Scale_9 = 640 << 9;
  }
  void TearDown() override {
    Projection_Scale = saved_;
    Projection_Scale_9 = saved_9_;
  }
  i32 saved_ = 0, saved_9_ = 0;
};

TEST_F(FixedProjection, ScalesAndRoundsLikeMulDiv) {
  EXPECT_EQ(project_coordinate(100, 200), 320);
  EXPECT_EQ(project_coordinate(-100, 200), -320);
  EXPECT_EQ(project_coordinate(100, -200), -320);
  EXPECT_EQ(project_coordinate(1, 3), 214);      // 213.33, remainder 1 reaches floor(3 / 2)
  EXPECT_EQ(project_coordinate(1, 6), 107);      // 106.67
  EXPECT_EQ(project_coordinate(1, 2000), 0);     // 0.32
  EXPECT_EQ(project_coordinate(1, 1), 641);      // a divisor of 1 adds 1
  EXPECT_EQ(project_coordinate(0, 0), 0);
  EXPECT_EQ(project_coordinate(5, 0), MAX);
  EXPECT_EQ(project_coordinate(-5, 0), MIN_SAT);
  EXPECT_EQ(project_coordinate(MAX, 1), MAX);
  EXPECT_EQ(project_coordinate_9(100, 200), 320 << 9);
  EXPECT_EQ(project_coordinate_9(-100, 200), -(320 << 9));
}

TEST(FixedConversions, FormulaRoundsHalfUp) {
  // (a >> 9) + bit 8 of a: the formula holds for every value, negative ones
  // included (-257 and -511 round to -1).
  const Case2 nine[] = {{256, 0, 1},  {255, 0, 0},   {-256, 0, 0},  {-768, 0, -1},
                        {512, 0, 1},  {767, 0, 1},   {768, 0, 2},   {-1, 0, 0},
                        {-257, 0, -1}, {-511, 0, -1}, {-512, 0, -1}, {MAX, 0, 4194304},
                        {INT_MIN, 0, -4194304}};
  for (const Case2 &c : nine) EXPECT_EQ(fixed9_to_int(c.a), c.expected) << c.a;
  const Case2 five[] = {{-48, 0, -1}, {-56, 0, -2}, {16, 0, 1}, {15, 0, 0},
                        {-16, 0, 0},  {-17, 0, -1}, {-31, 0, -1}, {48, 0, 2}};
  for (const Case2 &c : five) EXPECT_EQ(fixed5_to_int(c.a), c.expected) << c.a;
}

TEST(FixedSaturation, AddSubMul) {
  EXPECT_EQ(sat_add(MAX, 1), MAX);
  EXPECT_EQ(sat_add(-MAX, -2), MIN_SAT);
  EXPECT_EQ(sat_add(INT_MIN, -1), MIN_SAT);
  EXPECT_EQ(sat_add(-5, 3), -2);
  EXPECT_EQ(sat_add(INT_MIN, 0), INT_MIN);      // no overflow: the plain sum
  EXPECT_EQ(sat_sub(-2, MAX), MIN_SAT);
  EXPECT_EQ(sat_sub(MAX, -1), MAX);
  EXPECT_EQ(sat_sub(0, INT_MIN), MAX);
  EXPECT_EQ(sat_sub(5, 3), 2);
  EXPECT_EQ(sat_mul(65536, 65536), MAX);
  EXPECT_EQ(sat_mul(-65536, 65536), MIN_SAT);
  EXPECT_EQ(sat_mul(-65536, -65536), MAX);
  EXPECT_EQ(sat_mul(46340, 46340), 2147395600);
  EXPECT_EQ(sat_mul(46341, 46341), MAX);
  EXPECT_EQ(sat_mul(INT_MIN, -1), MAX);
  EXPECT_EQ(sat_mul(-7, 6), -42);
}

TEST(FixedLengths, ApproxLength3) {
  EXPECT_EQ(approx_length3(3, 4, 12), 14);       // 12 + 4 / 2 + 3 / 4
  EXPECT_EQ(approx_length3(-12, 3, -4), 14);     // signs and order do not matter
  EXPECT_EQ(approx_length3(0, 0, 0), 0);
  EXPECT_EQ(approx_length3(MAX, MAX, 0), MAX);   // addition overflows
  EXPECT_EQ(approx_length3(INT_MIN, 0, 0), MAX); // |INT_MIN| itself is too large
  EXPECT_EQ(approx_length3(0x40000000, 0x40000000, 0x40000000), 0x70000000);
  EXPECT_EQ(approx_length3(0x40000000, 0x40000000, 0), 0x60000000);
}

TEST(FixedLengths, Length3FixedNewtonSteps) {
  const struct { i32 x, y, z, expected; } cases[] = {
      {3, 4, 12, 13},
      {1, 1, 1, 1},        // s = 3: steps 1, 2, 1, 2, 1
      {2, 2, 0, 2},        // s = 8: steps 2, 3, 2, 3, 2
      {0, 0, 0, 0},        {0, -1, 0, 1},
      {1000, 0, 0, 1000},  // s = 10^6: guess 976, then 1000
      {46340, 0, 1, 46340},                  // s just below 2^31: four steps
      {1 << 29, 1 << 29, 0, 759250124},     // s = 2^59: five steps to floor(sqrt)
      {(1 << 30) - 1, 0, 0, (1 << 30) - 1},
      {1 << 30, 0, 0, MAX},                 // s = 2^60
      {INT_MIN, INT_MIN, INT_MIN, MAX},     // three squares of 2^62 do not wrap
  };
  for (const auto &c : cases) EXPECT_EQ(length3(c.x, c.y, c.z), c.expected) << c.x << " " << c.y << " " << c.z;
}

TEST(FixedRotateVector, RowsTimesVectorWithoutSaturation) {
  const i32 yaw_quarter[9] = {0, 0, -ONE, 0, ONE, 0, ONE, 0, 0};
  Work_Vector[0] = 100;
  Work_Vector[1] = 200;
  Work_Vector[2] = 300;
  rotate_vector(yaw_quarter);
  EXPECT_EQ(Work_Vector[0], -300);
  EXPECT_EQ(Work_Vector[1], 200);
  EXPECT_EQ(Work_Vector[2], 100);
  // Sums wrap: 2 x 0x7FFFFFFF is -2 in 32 bits.
  const i32 ones[9] = {ONE, ONE, 0, 0, 0, 0, 0, 0, 0};
  Work_Vector[0] = MAX;
  Work_Vector[1] = MAX;
  Work_Vector[2] = 0;
  rotate_vector(ones);
  EXPECT_EQ(Work_Vector[0], -2);
  EXPECT_EQ(Work_Vector[1], 0);
}

class FixedRandom : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = Random_State;
    carry_ = Random_Carry;
  }
  void TearDown() override {
    Random_State = state_;
    Random_Carry = carry_;
  }
  u32 state_ = 0, carry_ = 0;
};

TEST_F(FixedRandom, SequenceFromTheInitialState) {
  Random_State = Random_Carry = 0x55555555u;
  EXPECT_EQ(static_cast<u32>(random_next()), 0xFFFFF555u);
  EXPECT_EQ(static_cast<u32>(random_next()), 0x00AAAAA0u);
  EXPECT_EQ(static_cast<u32>(random_next()), 0x2AFF57FFu);
}

TEST_F(FixedRandom, SeedSetsBothWordsAndRepeats) {
  random_seed(0x55555555u);
  EXPECT_EQ(Random_State, 0x55555555u);
  EXPECT_EQ(Random_Carry, 0x55555555u);
  EXPECT_EQ(static_cast<u32>(random_next()), 0xFFFFF555u);
  random_seed(0x5A5A5A5Au);
  i32 first[4];
  for (i32 &v : first) v = random_next();
  random_seed(0x5A5A5A5Au);
  for (i32 v : first) EXPECT_EQ(random_next(), v);
  random_seed(0);   // an all-zero register stays zero
  for (int i = 0; i < 3; i++) EXPECT_EQ(random_next(), 0);
}

TEST_F(FixedRandom, OnlyBitZeroOfTheCarryTakesPart) {
  Random_State = 0x55555555u;
  Random_Carry = 0xFFFFFFFFu;   // same carry bit as 0x55555555
  EXPECT_EQ(static_cast<u32>(random_next()), 0xFFFFF555u);
  // Bit 0 of the old state (1) became the carry; the other bits stay.
  EXPECT_EQ(Random_Carry, 0xFFFFFFFFu);
  Random_State = 0x2u;
  Random_Carry = 0xFFFFFFFFu;
  random_next();
  EXPECT_EQ(Random_Carry, 0xFFFFFFFEu);
}

}  // namespace
