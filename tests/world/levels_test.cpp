// Difficulty levels: the scaling at levels 1, 5 and 10, the way back
// through level 10, and the playground test.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/objtypes.h"
#include "objload_fixture.h"
#include "platform/timer.h"
#include "support/random_script.h"
#include "support/world_builder.h"
#include "ui/pilot.h"
#include "world/effect_slots.h"
#include "world/neighbours.h"
#include "world/pools.h"
#include "world/strategies.h"
#include "world/worldfile.h"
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

// The game-start set-up on a small world: a system part (objects below
// First_System_Object) and a mission part, at game level 2 (40 % speed,
// 10 % energy, 20 % turn, 400 % time).
class ObjectLists : public objload_test::ObjectFileTest {
 protected:
  void SetUp() override {
    ObjectFileTest::SetUp();
    init_object_types();
    saved_factor_ = Structure_Energy_Factor;
    Pilot.Level = 2;
    Game_Time = 1234;
  }
  void TearDown() override {
    Structure_Energy_Factor = saved_factor_;
    clear_random_script();
    Game_Time = 0;
    ObjectFileTest::TearDown();
  }
  static i32 add(i32 type, u8 klass, u8 active = 1) {
    i32 o = wb_add_object(1, 1, type);
    Object_Class[o] = klass;
    Object_Active[o] = active;
    return o;
  }
  f32 saved_factor_ = 1.0f;
};

TEST_F(ObjectLists, GameStartSetUp) {
  // System part.
  i32 dirt = add(12, 1, 0);
  i32 patrol = add(17, 6);
  i32 explosion = add(1, 2);
  First_System_Object = Nof_Universe_Object;
  // Mission part.
  i32 mission_dirt = add(12, 1, 0);
  i32 generator = add(28, 2);
  i32 template_a = add(16, 6);
  i32 template_b = add(16, 6);
  i32 slot_a = add(16, 6);
  i32 slot_b = add(16, 6);
  i32 asteroid = add(13, 2);
  i32 race_a = add(27, 7);
  i32 race_b = add(27, 7);
  i32 ship = add(16, 6);
  i32 building = add(31, 2);
  i32 mine = add(93, 9);
  i32 gradient = add(10, 2);
  i32 moon = add(10, 2);

  Time_Limit = 2000;
  snprintf(Object_Name[generator], 9, "GEN");
  Object_Generate[generator] = 1;
  Object_Nof_Generated_Object[generator] = 3;
  Generated_Object_List[generator][0] = (i16)template_a;
  Generated_Object_List[generator][1] = 1;   // outside the world: logged, skipped
  Generated_Object_List[generator][2] = (i16)template_b;
  Object_First_Generated[generator] = slot_a;
  Object_Last_Generated[generator] = slot_b;
  Generated_Life_Zone_Relative_To_Camera[generator] = 1;
  Object_Death_Time[slot_a] = Object_Death_Time[slot_b] = 99;
  Object_Motor_Type[race_a] = 5;
  Object_Motor_Type[race_b] = 9;
  Object_Max_Speed[ship] = 2000;
  Object_Max_Turn_Angle[asteroid] = 999;
  Object_Max_Energy[building] = 1000;
  Universe_Face[Object_First_Face[gradient]].Type_In_Use = 7;
  Structure_Energy_Factor = 1.5f;
  script_random_values({-40, 7, 40});   // the asteroid's pitch, yaw and roll rates

  init_object_lists();

  EXPECT_EQ(Time_Limit, 8000);
  // Only the system part's dirt is switched on.
  EXPECT_EQ(Object_Active[dirt], 1);
  EXPECT_EQ(Object_Active[mission_dirt], 0);
  // Templates and reserved slots leave the world.
  for (i32 o : {template_a, template_b, slot_a, slot_b}) EXPECT_EQ(Object_Active[o], 0) << o;
  EXPECT_NE(log().find("Err: object# 1 invalid in object list of 'GEN'"), std::string::npos) << log();
  for (i32 s : {slot_a, slot_b}) {
    EXPECT_EQ(Generated_Flag[s], 1);
    EXPECT_EQ(Generated_Life_Zone_Relative_To_Camera[s], 1);
    EXPECT_EQ(Object_Death_Time[s], 0);
  }
  EXPECT_EQ(Generated_Flag[template_a], 0);
  // Damage from the type table: a building takes it, an asteroid does not.
  EXPECT_EQ(Object_Takes_Damage[building], 1);
  EXPECT_EQ(Object_Takes_Damage[asteroid], 0);
  // Drawn apart: explosions and gradient faces.
  EXPECT_EQ(Object_Render[explosion], 1);
  EXPECT_EQ(Object_Render[gradient], 1);
  EXPECT_EQ(Object_Render[moon], 0);
  // Strategies stamped with the time; the asteroid spins.
  EXPECT_EQ(Object_Strategy[patrol], STRATEGY_PATROL);
  EXPECT_EQ(Object_Strategy_Time[patrol], 1234);
  EXPECT_EQ(Object_Strategy[asteroid], STRATEGY_DEBRIS);
  EXPECT_EQ(Object_Thrust_Pitch[asteroid], -40);
  EXPECT_EQ(Object_Thrust_Yaw[asteroid], 7);
  EXPECT_EQ(Object_Thrust_Roll[asteroid], 40);
  EXPECT_EQ(random_script_left(), 0);
  // Turn rates of 100 set first, then taken to level 2: 20 %.
  EXPECT_EQ(Object_Max_Turn_Angle[asteroid], 20);
  EXPECT_EQ(Object_Max_Turn_Angle[explosion], 20);
  for (i32 o = 2; o < (i32)Nof_Universe_Object; o++) {
    EXPECT_EQ(Object_Group[o], 11) << o;
    EXPECT_EQ(Object_Team_Ordered[o], 1) << o;
    EXPECT_EQ(Object_Level[o], 2) << o;
  }
  // Race ships' engine sounds.
  EXPECT_EQ(Object_Motor_Frequency[race_a], 2000);
  EXPECT_EQ(Object_Motor_Freq_Range[race_a], 1000);
  EXPECT_EQ(Object_Motor_Freq_Range[race_b], 1800);
  // A mobile unit at 40 % speed, and its four speed steps above it.
  EXPECT_EQ(Object_Max_Speed[ship], 800);
  const i32 steps[4] = {900, 1000, 1100, 1200};
  for (i32 k = 0; k < 4; k++) EXPECT_EQ(Object_Speed_Step[ship][k], steps[k]) << k;
  // A structure: 10 % energy, then the structure factor 1.5; full energy.
  EXPECT_EQ(Object_Max_Energy[building], 150);
  EXPECT_EQ(Object_Energy[building], 150);
  // Mines: strategy and range; structures and mines have their effects ready.
  EXPECT_EQ(Object_Strategy[mine], STRATEGY_MINE);
  EXPECT_EQ(Object_Range[mine], 20000);
  for (i32 k = 0; k < 10; k++) {
    EXPECT_EQ(Effect_State[building][k], EFFECT_READY) << k;
    EXPECT_EQ(Effect_State[mine][k], EFFECT_READY) << k;
    EXPECT_EQ(Effect_State[ship][k], EFFECT_NONE) << k;
  }
}

TEST_F(ObjectLists, ReservedSlotsOutsideTheWorldAreNotTouched) {
  First_System_Object = Nof_Universe_Object;
  i32 generator = add(28, 2);
  i32 slot = add(16, 6);
  Object_Generate[generator] = 1;
  Object_First_Generated[generator] = -5;
  Object_Last_Generated[generator] = MAX_OBJECTS + 10;
  Generated_Flag[MAX_OBJECTS - 1] = 0;
  init_object_lists();
  EXPECT_EQ(Generated_Flag[slot], 1);
  EXPECT_EQ(Generated_Flag[generator], 1);   // inside the range given
  EXPECT_EQ(Generated_Flag[MAX_OBJECTS - 1], 0);
  EXPECT_EQ(Generated_Flag[1], 0);
}

}  // namespace
