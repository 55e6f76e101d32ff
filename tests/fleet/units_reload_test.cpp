// Reading with reload 1: unit objects take their type's size, by the ratio
// of new to applied size, and the unit-space points the full size.
#include "units_fixture.h"

#include "world/slots.h"

using namespace units_test;

namespace {

class UnitsReload : public UnitsTest {
 protected:
  // A unit of type 2 (a fighter) with a child, and a rock beside it.
  void SetUp() override {
    UnitsTest::SetUp();
    unit_ = wb_add_object(2, 1, 151);
    Object_Class[unit_] = 7;
    Object_Unit_Type[unit_] = 2;
    Object_Active[unit_] = 1;
    wb_set_coord(unit_, 0, 100, -40, 7);
    wb_set_coord(unit_, 1, 0, 200, -300);
    Write_Rayon[unit_] = 300;
    child_ = wb_add_object(1, 1, 10);
    wb_link(unit_, child_);
    Object_Translate[child_][0] = 50;
    Object_Translate[child_][2] = -25;
    Object_Transformed[child_] = 1;
    rock_ = wb_add_object(1, 1, 10);
    Object_Unit_Type[rock_] = 255;
    wb_set_coord(rock_, 0, 100, 0, 0);
    Write_Rayon[rock_] = 100;
    First_System_Object = 2;
    add_light_pool(2);
  }
  static std::string units(const char *size) {
    return head() + "TYPE 2 13 1000 300 90 900 60 250 10 2 1500 300  0 0 0 0 0 0 0 0  64 32  " + size +
           "\n lights= 1  0 100 10 -20 30  thrusters= 1 40 0 0 -100\n" +
           weapon("FRAGMENTATION_BOMB_WEAPON", "100 100 100", "0 -1", 1, "-30 0 60") + " -1\n";
  }
  const i32 *local(i32 o, i32 k) { return Local_Coordinate[Object_First_Coord[o] + k]; }

  i32 unit_ = 0, child_ = 0, rock_ = 0;
};

TEST_F(UnitsReload, UnitsTakeTheirSize) {
  reset_unit_scale_factors();
  load(units("2.0"), 0);
  EXPECT_EQ(local(unit_, 0)[0], 100);       // reload 0 leaves the objects
  load(units("2.0"), 1);
  EXPECT_EQ(local(unit_, 0)[0], 200);
  EXPECT_EQ(local(unit_, 0)[1], -80);
  EXPECT_EQ(local(unit_, 0)[2], 14);
  EXPECT_EQ(local(unit_, 1)[2], -600);
  EXPECT_EQ(Object_Rayon[unit_], 600);
  EXPECT_EQ(Object_Translate[child_][0], 100);
  EXPECT_EQ(Object_Translate[child_][2], -50);
  EXPECT_EQ(Object_Transformed[child_], 0);
  EXPECT_EQ(Object_Transformed[unit_], 0);
  // Not a unit: its size stays.
  EXPECT_EQ(local(rock_, 0)[0], 100);
  EXPECT_EQ(Object_Rayon[rock_], 100);
  const Unit_Definition_Table &d = Unit_Definition;
  EXPECT_EQ(d.Applied_Unit_Scale[2], 2.0f);
  EXPECT_EQ(d.Unit_Light_Position[2][0][1], -40);
  EXPECT_EQ(d.Unit_Light_Radius[2][0], 200u);
  EXPECT_EQ(d.Unit_Thruster_Position[2][0][2], -200);
  EXPECT_EQ(d.Unit_Thruster_Size[2][0], 80u);
  EXPECT_EQ(d.Launch_Coord[2][0][0][0], -60);
  EXPECT_EQ(d.Launch_Coord[2][0][0][2], 120);
  EXPECT_EQ(d.Launch_Coord[2][0][1][0], 0);
  EXPECT_EQ(messages(), "");
}

// A second read at the same size changes nothing; a new size scales by
// the ratio to the applied one.
TEST_F(UnitsReload, ReadingAgainKeepsTheSize) {
  reset_unit_scale_factors();
  load(units("2.0"), 1);
  load(units("2.0"), 1);
  EXPECT_EQ(local(unit_, 0)[0], 200);
  EXPECT_EQ(local(unit_, 1)[1], 400);
  EXPECT_EQ(Object_Rayon[unit_], 600);
  EXPECT_EQ(Object_Translate[child_][0], 100);
  EXPECT_EQ(Unit_Definition.Unit_Light_Position[2][0][0], 20);
  EXPECT_EQ(Unit_Definition.Launch_Coord[2][0][0][2], 120);
  load(units("3.0"), 1);
  EXPECT_EQ(local(unit_, 0)[0], 300);
  EXPECT_EQ(Object_Rayon[unit_], 900);
  EXPECT_EQ(Object_Translate[child_][0], 150);
  EXPECT_EQ(Unit_Definition.Unit_Light_Position[2][0][0], 30);
  // A fresh system-world load: objects start from their file size again.
  reset_unit_scale_factors();
  EXPECT_EQ(Unit_Definition.Applied_Unit_Scale[2], 1.0f);
}

// An applied size of zero or below scales nothing (no division by it);
// the new size counts as applied afterwards.
TEST_F(UnitsReload, AppliedSizeOfZeroScalesNothing) {
  Unit_Definition.Applied_Unit_Scale[2] = 0.0f;
  load(units("2.0"), 1);
  EXPECT_EQ(local(unit_, 0)[0], 100);
  EXPECT_EQ(Object_Rayon[unit_], 300);
  EXPECT_EQ(Unit_Definition.Unit_Light_Position[2][0][0], 20);
  EXPECT_EQ(Unit_Definition.Applied_Unit_Scale[2], 2.0f);
}

TEST_F(UnitsReload, ScaleObjectPointsTruncatesTowardZero) {
  wb_set_coord(rock_, 0, 7, -7, 3);
  Write_Rayon[rock_] = 5;
  Object_Transformed[rock_] = 1;
  scale_object_points(rock_, 1.5f);
  EXPECT_EQ(local(rock_, 0)[0], 10);
  EXPECT_EQ(local(rock_, 0)[1], -10);
  EXPECT_EQ(local(rock_, 0)[2], 4);
  EXPECT_EQ(Object_Rayon[rock_], 7);
  EXPECT_EQ(Object_Transformed[rock_], 0);
}

}  // namespace
