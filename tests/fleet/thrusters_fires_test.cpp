// Engine flames from the THRUSTER pool, dressed by the race of the unit's
// fleet and sized by the unit; fires from the FIRE pool where a unit is hit.
#include "fleet_world.h"

#include "core/fixed.h"
#include "world/strategies.h"

using namespace fleet_test;

namespace {

// Builds a pool with one template per race followed by free thrusters, and a unit of type 3 with
// two engines. Each template gets its own colour, image and particle, so a test can tell which
// race was copied.
class Thrusters : public FleetWorld {
 protected:
  void SetUp() override {
    FleetWorld::SetUp();
    particle_ = wb_add_object(3, 1, 130);
    // Entries 0 to 3 are the race templates and 4 to 6 are the ones that can be handed out.
    add_pool(THRUSTER_OBJECT_TYPE, 4, 3);
    for (i32 r = 0; r < 4; r++) {
      i32 t = pool_entry(THRUSTER_OBJECT_TYPE, r);
      Object_Light_Color[t][0] = (i16)(10 + r);
      Universe_Face[Object_First_Face[t]].Image = (i16)(70 + r);
      Object_Nof_Generated_Object[t] = 1;
      Generated_Object_List[t][0] = (i16)(particle_ + r);
    }
    unit_ = add_unit(151, 3);
    snprintf(Object_Name[unit_], OBJECT_NAME_SIZE, "hauler");
    Object_Fleet_No[unit_] = 6;
    Write_Rayon[unit_] = 1200;
    Unit_Definition_Table &d = Unit_Definition;
    d.Nof_Unit_Thruster[3] = 2;
    d.Unit_Thruster_Size[3][0] = 150;
    d.Unit_Thruster_Size[3][1] = 90;
    // Only the second engine is moved from the origin, so a position read from the wrong engine's
    // entry would show.
    d.Unit_Thruster_Position[3][1][2] = -400;
  }
  i32 particle_ = 0, unit_ = 0;
};

TEST_F(Thrusters, TheRaceTemplatesLookAndTheUnitsSize) {
  Fleet[6].Race = 2;
  add_unit_thrusters(unit_);
  ASSERT_EQ(Object_Nof_Child[unit_], 2);
  for (i32 i = 0; i < 2; i++) {
    i32 t = Object_Child[unit_][i];
    // The search for a free thruster must start after the four templates, or a template would be
    // used up as a flame.
    EXPECT_EQ(t, pool_entry(THRUSTER_OBJECT_TYPE, 4 + i));
    EXPECT_EQ(Object_Parent[t], unit_);
    EXPECT_EQ(Object_Active[t], 1);
    // Race 2 selects the template with colour 10 + 2 = 12 and image 70 + 2 = 72.
    EXPECT_EQ(Object_Light_Color[t][0], 12);
    EXPECT_EQ(Universe_Face[Object_First_Face[t]].Image, 72);
    EXPECT_EQ(Object_Nof_Generated_Object[t], 1);
    EXPECT_EQ(Generated_Object_List[t][0], particle_ + 2);
    EXPECT_EQ(Object_Light_Radius[t], i == 0 ? 150 : 90);
    // Radius 1200: particles of scale 100, born 25 to each side and 25 to
    // 50 behind.
    for (i32 a = 0; a < 3; a++) {
      EXPECT_EQ(Generated_Scale_Min[t][a], 100);
      EXPECT_EQ(Generated_Scale_Max[t][a], 100);
    }
    EXPECT_EQ(Generated_Coord_Min[t][0], -25);
    EXPECT_EQ(Generated_Coord_Min[t][1], -25);
    EXPECT_EQ(Generated_Coord_Min[t][2], -50);
    EXPECT_EQ(Generated_Coord_Max[t][0], 25);
    EXPECT_EQ(Generated_Coord_Max[t][1], 25);
    EXPECT_EQ(Generated_Coord_Max[t][2], -25);
  }
  EXPECT_EQ(Object_Translate[Object_Child[unit_][1]][2], -400);
  // Removal has to undo both sides: the unit loses its children, and the thrusters become inactive
  // so that they can be used again.
  remove_unit_thrusters_of(unit_);
  EXPECT_EQ(Object_Nof_Child[unit_], 0);
  EXPECT_EQ(Object_Active[pool_entry(THRUSTER_OBJECT_TYPE, 4)], 0);
}

TEST_F(Thrusters, NoneWithoutTheirTemplatesOrRoom) {
  // Lowering the pool's count hides its later entries. A count of 5 leaves four templates and one
  // free thruster, so the first engine is fitted and the second fails. With eleven children there
  // is room for one more, which makes twelve the limit.
  struct Case {
    const char *what;
    u32 race;
    i32 row_count;
    i32 children;
    i32 added;
    const char *message;
  } cases[] = {
      {"race outside the table", 4, 7, 0, 0, "No thrusters for 'hauler': race 4, 7 thruster templates"},
      {"three templates only", 1, 3, 0, 0, "No thrusters for 'hauler': race 1, 3 thruster templates"},
      {"no free thruster after the first", 1, 5, 0, 1, "Error, cant find any free thrusters..."},
      {"eleven children", 1, 7, 11, 1, "Error, too many childs to add thrusters to 'hauler'..."},
  };
  for (const Case &c : cases) {
    // The log, children and thrusters are cleared for each row, so that a message or a taken
    // thruster from an earlier row can't affect the result.
    empty_log_file();
    Object_Nof_Child[unit_] = 0;
    for (i32 e = 4; e < 7; e++) Object_Active[pool_entry(THRUSTER_OBJECT_TYPE, e)] = 0;
    for (i32 k = 0; k < c.children; k++) Object_Child[unit_][Object_Nof_Child[unit_]++] = (i16)particle_;
    Fleet[6].Race = c.race;
    Type_Object_List[THRUSTER_OBJECT_TYPE].Count = (u32)c.row_count;
    add_unit_thrusters(unit_);
    EXPECT_EQ(Object_Nof_Child[unit_], c.children + c.added) << c.what;
    EXPECT_TRUE(logged(c.message)) << c.what << "\n" << log();
  }
}

// Places one unit away from the origin and turned half round, so that a fire's position must go
// through both the offset and the rotation to come out right.
class Fires : public FleetWorld {
 protected:
  void SetUp() override {
    FleetWorld::SetUp();
    add_pool(FIRE_OBJECT_TYPE, 0, 8);
    unit_ = add_unit(151, 1);
    Object_Active[unit_] = 1;
    for (i32 a = 0; a < 3; a++) Write_Position[unit_][a] = 1000 * (a + 1);
    // A half turn about y.
    const i32 turn[9] = {-(1 << 30), 0, 0, 0, 1 << 30, 0, 0, 0, -(1 << 30)};
    for (i32 k = 0; k < 9; k++) Object_Steer_Matrix[unit_][k] = turn[k];
  }
  i32 unit_ = 0;
};

TEST_F(Fires, AFireBurnsWhereTheUnitWasHit) {
  // The scripted value replaces the random burning time, which gives an exact end: 20,000 + 500 =
  // 20,500.
  script_random_values({500});
  Game_Time = 20000;
  const i32 hit[3] = {1300, 2000, 3500};
  attach_fire_to_object(unit_, hit);
  ASSERT_EQ(Object_Nof_Child[unit_], 1);
  i32 fire = Object_Child[unit_][0];
  EXPECT_EQ(fire, pool_entry(FIRE_OBJECT_TYPE, 0));
  EXPECT_EQ(Object_Active[fire], 1);
  EXPECT_EQ(Object_Parent[fire], unit_);
  EXPECT_EQ(Object_Strategy[fire], STRATEGY_TIMED);
  EXPECT_EQ(Object_Strategy_Time[fire], 20500);
  EXPECT_EQ(random_ranges_asked()[0], std::make_pair(45, 27300));
  // The offset (300, 0, 500) turned by the negated matrix: (300, 0, 500)
  // with y negated, and the unit's own matrix untouched.
  EXPECT_EQ(Object_Translate[fire][0], 300);
  EXPECT_EQ(Object_Translate[fire][1], 0);
  EXPECT_EQ(Object_Translate[fire][2], 500);
  // The negated matrix is needed for this calculation alone. If the sign change stayed in the
  // unit's own matrix, the unit itself would be turned.
  EXPECT_EQ(Object_Steer_Matrix[unit_][0], -(1 << 30));
  EXPECT_EQ(Object_Steer_Matrix[unit_][4], 1 << 30);
  reset_fire_pool();
  EXPECT_EQ(Object_Active[fire], 0);
  EXPECT_EQ(Object_Nof_Child[unit_], 0);
  EXPECT_EQ(Object_Parent[fire], ROOT_PARENT);
}

TEST_F(Fires, SixAtMostAndNoneOnAFullUnit) {
  const i32 hit[3] = {1000, 2000, 3000};
  // The pool holds eight fires, so the seventh is refused by the limit of six per unit and not for
  // lack of a free entry.
  for (i32 k = 0; k < 7; k++) attach_fire_to_object(unit_, hit);
  EXPECT_EQ(Object_Nof_Child[unit_], 6) << "the seventh is refused";
  EXPECT_EQ(Object_Active[pool_entry(FIRE_OBJECT_TYPE, 6)], 0);
  reset_fire_pool();
  for (i32 k = 0; k < 11; k++) Object_Child[unit_][Object_Nof_Child[unit_]++] = (i16)pool_entry(FIRE_OBJECT_TYPE, 7);
  // Changing the type keeps these eleven children from counting as fires. Otherwise the limit of
  // six would refuse the new one first, and the limit on children would go untested.
  Object_Type_No[pool_entry(FIRE_OBJECT_TYPE, 7)] = 130;
  attach_fire_to_object(unit_, hit);
  EXPECT_EQ(Object_Nof_Child[unit_], 11);
  EXPECT_EQ(Object_Active[pool_entry(FIRE_OBJECT_TYPE, 0)], 0);
  // An empty pool has none to give.
  Object_Nof_Child[unit_] = 0;
  Type_Object_List[FIRE_OBJECT_TYPE].Count = 0;
  attach_fire_to_object(unit_, hit);
  EXPECT_EQ(Object_Nof_Child[unit_], 0);
}

}  // namespace
