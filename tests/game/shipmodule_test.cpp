/*
 * Checks two 2.30 constants, the table of strategies that replace one left without a target, the
 * strategies given to special unit types, and the random wander headings. The fixture creates one
 * object per test, and the functions work on its entries in global arrays by index. The follow-up
 * table has to be filled by its init function before it is applied. Random draws come from a
 * script, used up in the order the code asks for them, or from the generator when no script is
 * set.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "core/angles.h"
#include "core/types.h"
#include "game/shipmodule.h"
#include "platform/timer.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "world/objects.h"

// 0.6 and 1.3 and 0.8 in 2.30, truncated.
constexpr i64 ONE = i64{1} << 30;
// Multiplying before dividing keeps the fraction bits; 13 x 2^30 needs the 64-bit ONE.
constexpr i64 POINT_6 = 6 * ONE / 10;
constexpr i64 ONE_POINT_3 = 13 * ONE / 10;
constexpr i64 POINT_8 = 8 * ONE / 10;

TEST(SoundDirection, ConstantsAreTheSlopeAndBaseIn2_30) {
  // The dividend is shifted up 30 bits so that the quotient stays in 2.30, and the product of two
  // 2.30 values is shifted back down. 0.6 / 1.3 is about 0.4615, and 1 - 0.8 x 0.4615 about
  // 0.6308.
  i64 slope = (POINT_6 << 30) / ONE_POINT_3;
  i64 base = ONE - ((POINT_8 * slope) >> 30);
  EXPECT_EQ(Sound_Direction_Slope, slope);
  EXPECT_EQ(Sound_Direction_Base, base);
  EXPECT_EQ(Sound_Direction_Slope, 495573149);
  EXPECT_EQ(Sound_Direction_Base, 677283305);
}

class ShipModule : public ::testing::Test {
 protected:
  void SetUp() override {
    wb_reset_world();
    clear_random_script();
    ship = wb_add_object(0, 0);
  }
  void TearDown() override { clear_random_script(); }
  i32 ship = 0;
};

TEST_F(ShipModule, StartUpComputesTheSameConstantsAndTheFollowUpTable) {
  // Zeroed first, so that the values checked below must come from init_ship_module.
  Sound_Direction_Slope = Sound_Direction_Base = 0;
  init_ship_module();
  EXPECT_EQ(Sound_Direction_Slope, 495573149);
  EXPECT_EQ(Sound_Direction_Base, 677283305);
  const std::set<i32> to_zero = {7, 9, 10, 11, 12, 13, 14, 15, 23, 26, 32, 35, 46, 48};
  for (i32 s = 0; s < NOF_STRATEGIES; s++)
    EXPECT_EQ(Default_No_Target_Strategy[s], to_zero.count(s) ? 0 : s) << s;
}

TEST_F(ShipModule, FollowUpIsWrittenWithoutATimeStamp) {
  init_default_no_target_strategy();
  Game_Time = 5000;
  struct {
    // 51 is not among the strategies listed above as falling to 0, so its 0, like that of 200,
    // shows how numbers past the table's end are treated.
    u8 strategy, expected;
  } cases[] = {{9, 0}, {22, 22}, {48, 0}, {50, 50}, {51, 0}, {200, 0}};
  for (auto c : cases) {
    Object_Strategy[ship] = c.strategy;
    Object_Strategy_Time[ship] = 7;
    apply_default_no_target_strategy(ship);
    EXPECT_EQ(Object_Strategy[ship], c.expected) << int(c.strategy);
    EXPECT_EQ(Object_Strategy_Time[ship], 7);
  }
}

TEST_F(ShipModule, SpecialUnitsGetTheirOwnStrategyOthersTheDefault) {
  Game_Time = 1234;
  struct {
    i32 type, strategy;
  } cases[] = {{138, 30}, {142, 37}, {148, 38}, {10, 18}, {139, 18}};
  for (auto c : cases) {
    Object_Type_No[ship] = c.type;
    Object_Strategy_Time[ship] = 0;
    special_unit_strategy(ship);
    EXPECT_EQ(Object_Strategy[ship], c.strategy) << c.type;
    EXPECT_EQ(Object_Strategy_Time[ship], 1234);
  }
}

TEST_F(ShipModule, AFreshWanderHeadingTakesBothDrawsAsTheyCome) {
  // Pitch is drawn before yaw, and a negative pitch is stored without being wrapped.
  script_random_values({-3640, 16383});
  set_random_wander_heading(ship);
  EXPECT_EQ(Object_Desired_Pitch[ship], -3640);
  EXPECT_EQ(Object_Desired_Yaw[ship], 16383);
}

// The generator's own draws must stay inside the documented ranges.
TEST_F(ShipModule, WanderDrawsStayInTheirRanges) {
  for (i32 k = 0; k < 2000; k++) {
    set_random_wander_heading(ship);
    EXPECT_GE(Object_Desired_Pitch[ship], -3640);
    EXPECT_LE(Object_Desired_Pitch[ship], 3640);
    EXPECT_GE(Object_Desired_Yaw[ship], 0);
    EXPECT_LE(Object_Desired_Yaw[ship], 16383);
    i32 pitch = Object_Desired_Pitch[ship], yaw = Object_Desired_Yaw[ship];
    change_wander_heading(ship);
    // A fresh pitch may be negative while a changed one lies in 0 to 16383, so a full turn of
    // 16384 is added before the two are compared.
    i32 dp = angle_difference(Object_Desired_Pitch[ship], pitch < 0 ? pitch + 16384 : pitch);
    i32 dy = angle_difference(Object_Desired_Yaw[ship], yaw);
    EXPECT_GE(std::abs(dp), 455);
    EXPECT_LE(std::abs(dp), 2048);
    EXPECT_GE(std::abs(dy), 455);
    EXPECT_LE(std::abs(dy), 2048);
    EXPECT_GE(Object_Desired_Pitch[ship], 0);
    EXPECT_LT(Object_Desired_Pitch[ship], 16384);
  }
}

TEST_F(ShipModule, WanderChangeTurnsTheNoseBackTowardLevel) {
  // pitch, side draw (0 negative, 1 positive; only taken in the level
  // band), the amount, then the yaw's side and amount.
  struct {
    i32 pitch, draws[4], expected_pitch, expected_yaw;
  } cases[] = {
      {-3000, {1, 1000, 0, -600}, 14384, 15884},   // counts as level: either way
      {-3000, {0, -1000, 1, 600}, 12384, 700},
      {14337, {0, -455, 1, 455}, 13882, 555},
      {8192, {-455, 0, -2048, 0}, 7737, 14436},   // outside the band: no side draw
      {8193, {2048, 1, 455, 0}, 10241, 555},
      {2048, {-2048, 0, -455, 0}, 0, 16029},
  };
  // Outside the level band the nose turns the shorter way back: 2048 and 8192 take a negative
  // amount, 8193 a positive one. Results wrap at 16384: -3000 + 1000 becomes 14384, and yaw 100 -
  // 600 becomes 15884.
  for (auto &c : cases) {
    Object_Desired_Pitch[ship] = c.pitch;
    Object_Desired_Yaw[ship] = 100;
    script_random_values({c.draws[0], c.draws[1], c.draws[2], c.draws[3]});
    change_wander_heading(ship);
    // Cases without a side draw use three of the four values; the unused one is dropped here.
    clear_random_script();
    EXPECT_EQ(Object_Desired_Pitch[ship], c.expected_pitch) << c.pitch;
    EXPECT_EQ(Object_Desired_Yaw[ship], c.expected_yaw) << c.pitch;
  }
}
