// Difficulty levels: the scaling at levels 1, 5 and 10, the way back
// through level 10, and the playground test.
#include <gtest/gtest.h>

#include "support/world_builder.h"
#include "world/levels.h"
#include "world/objects.h"

namespace {

// An object described at level 10.
i32 level_ten_object(i32 max_speed, i32 acceleration, i32 energy, i32 turn) {
  wb_reset_world();
  i32 o = wb_add_object(1, 1);
  Object_Level[o] = 10;
  Object_Max_Speed[o] = max_speed;
  Object_Acceleration[o] = acceleration;
  Object_Max_Energy[o] = energy;
  Object_Max_Turn_Angle[o] = turn;
  Object_Speed[o] = 77;
  return o;
}

struct Level_Case {
  i32 level;
  i32 speed, acceleration, energy, turn;                    // at level 10
  i32 want_speed, want_acceleration, want_energy, want_turn, want_regeneration;
};

TEST(Levels, ObjectValuesAtLevelsOneFiveAndTen) {
  const Level_Case cases[] = {
      // Level 10 keeps the values but for the minimums.
      {10, 2000, 20, 1000, 300, 2000, 20, 1000, 300, 4},
      {10, 50, 5, 1000, 5, 100, 10, 1000, 10, 4},
      // Level 1: 30 % speed, 5 % energy, 10 % turn; 3,000 and more stay.
      {1, 2000, 20, 1000, 300, 600, 10, 50, 30, 0},
      {1, 5000, 100, 1000, 300, 5000, 30, 50, 30, 0},
      // Level 5: 70 % speed, 40 % energy, 50 % turn.
      {5, 2000, 100, 1000, 300, 1400, 70, 400, 150, 2},
      {5, 50, 20, 1000, 15, 100, 14, 400, 10, 2},
  };
  for (const Level_Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " speed " << c.speed);
    i32 o = level_ten_object(c.speed, c.acceleration, c.energy, c.turn);
    apply_object_level(o, c.level);
    EXPECT_EQ(Object_Max_Speed[o], c.want_speed);
    EXPECT_EQ(Object_Acceleration[o], c.want_acceleration);
    EXPECT_EQ(Object_Acceleration_Limit[o], 2 * c.want_acceleration);
    EXPECT_EQ(Object_Max_Energy[o], c.want_energy);
    EXPECT_EQ(Object_Energy[o], c.want_energy);
    EXPECT_EQ(Object_Max_Turn_Angle[o], c.want_turn);
    EXPECT_EQ(Object_Regeneration[o], c.want_regeneration);
    EXPECT_EQ(Object_Desired_Speed[o], c.want_speed);
    EXPECT_EQ(Object_Speed[o], 0);
    EXPECT_EQ(Object_Level[o], c.level);
  }
}

TEST(Levels, GoingBackThroughLevelTen) {
  i32 o = level_ten_object(50, 100, 1000, 300);
  apply_object_level(o, 5);
  EXPECT_EQ(Object_Max_Energy[o], 400);
  EXPECT_EQ(Object_Max_Speed[o], 100);
  apply_object_level(o, 10);
  EXPECT_EQ(Object_Max_Energy[o], 1000);
  EXPECT_EQ(Object_Max_Speed[o], 142);   // 100 x 100 / 70
  // An object without a level keeps its values.
  Object_Level[o] = 0;
  apply_object_level(o, 1);
  EXPECT_EQ(Object_Max_Energy[o], 1000);
  EXPECT_EQ(Object_Level[o], 0);
}

TEST(Levels, TablesAndLevelsOutsideThem) {
  // The time limit 2,000 at level 2 and 7.
  EXPECT_EQ(2000 * Level_Time_Percent[2] / 100, 8000);
  EXPECT_EQ(2000 * Level_Time_Percent[7] / 100, 2000);
  const i32 regeneration[11] = {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4};
  for (i32 l = 0; l <= 10; l++) EXPECT_EQ(regeneration_at_level(l), regeneration[l]) << l;
  EXPECT_EQ(factor_at_level(100, 1), 1000);
  // A level past the table is taken as the nearest end, never read outside it.
  EXPECT_EQ(energy_at_level(1000, 12), 1000);
  EXPECT_EQ(energy_at_level(1000, -3), 0);
}

TEST(Levels, PlaygroundObjects) {
  wb_reset_world();
  struct {
    i32 type;
    u8 klass;
    i32 want;
  } cases[] = {{6, 2, 0}, {9, 2, 0}, {32, 2, 1}, {170, 2, 1}, {40, 9, 0}, {123, 2, 0}, {15, 1, 0}};
  i32 o = wb_add_object(1, 1);
  for (auto &c : cases) {
    Object_Type_No[o] = c.type;
    Object_Class[o] = c.klass;
    EXPECT_EQ(is_playground_object(o), c.want) << c.type;
  }
}

}  // namespace
