// Unit lights from the LIGHT pool: attached at the unit type's points with
// a template's look, refused when the unit or the pool is full, and taken
// back from units and their child objects.
#include "units_fixture.h"

#include "fleet/lights.h"
#include "world/slots.h"

using namespace units_test;

namespace {

class UnitLights : public UnitsTest {
 protected:
  // Six template lights and four free ones; template 2 has a look of its
  // own. A unit of type 5 with two light points.
  void SetUp() override {
    UnitsTest::SetUp();
    add_light_pool(4);
    for (i32 e = 0; e < 10; e++) light_[e] = (i32)Type_Object_List[LIGHT_OBJECT_TYPE].Object[e];
    Face &look = Universe_Face[Object_First_Face[light_[2]]];
    look.First_Image = 40;
    look.Image = 42;
    look.Sequence_State = 1;
    look.Nof_Frames = 3;
    look.Frame = 2;
    Object_Light_Color[light_[2]][0] = 31;
    Object_Light_Color[light_[2]][2] = 7;
    unit_ = wb_add_object(1, 1, 151);
    Object_Unit_Type[unit_] = 5;
    snprintf(Object_Name[unit_], OBJECT_NAME_SIZE, "scout");
    Unit_Definition_Table &d = Unit_Definition;
    d.Nof_Unit_Light[5] = 2;
    d.Unit_Light_Template[5][0] = 2;
    d.Unit_Light_Template[5][1] = 2;
    d.Unit_Light_Radius[5][0] = 300;
    d.Unit_Light_Radius[5][1] = 450;
    for (i32 a = 0; a < 3; a++) {
      d.Unit_Light_Position[5][0][a] = 10 * (a + 1);
      d.Unit_Light_Position[5][1][a] = -10 * (a + 1);
    }
  }
  i32 light_[10] = {};
  i32 unit_ = 0;
};

TEST_F(UnitLights, AttachedAtTheTypesPointsWithTheTemplatesLook) {
  add_unit_lights(unit_);
  ASSERT_EQ(Object_Nof_Child[unit_], 2);
  const i32 taken[2] = {light_[6], light_[7]};
  for (i32 i = 0; i < 2; i++) {
    i32 l = Object_Child[unit_][i];
    EXPECT_EQ(l, taken[i]);
    EXPECT_EQ(Object_Active[l], 1);
    EXPECT_EQ(Object_Parent[l], unit_);
    EXPECT_EQ(Object_Translate[l][2], i == 0 ? 30 : -30);
    EXPECT_EQ(Object_Light_Radius[l], i == 0 ? 300 : 450);
    const Face &f = Universe_Face[Object_First_Face[l]];
    EXPECT_EQ(f.First_Image, 40);
    EXPECT_EQ(f.Image, 42);
    EXPECT_EQ(f.Sequence_State, 1);
    EXPECT_EQ(f.Nof_Frames, 3);
    EXPECT_EQ(f.Frame, 0);
    EXPECT_EQ(Object_Light_Color[l][0], 31);
    EXPECT_EQ(Object_Light_Color[l][2], 7);
  }
  EXPECT_EQ(messages(), "");
}

// With eleven children the unit takes one light and refuses the next.
TEST_F(UnitLights, UnitWithElevenChildren) {
  for (i32 i = 0; i < 11; i++) wb_link(unit_, wb_add_object(1, 1, 10));
  add_unit_lights(unit_);
  EXPECT_EQ(Object_Nof_Child[unit_], 12);
  EXPECT_EQ(Object_Child[unit_][11], light_[6]);
  EXPECT_EQ(Object_Active[light_[7]], 0);
  EXPECT_EQ(messages(), "Error, too many childs to add light to 'scout'...\n");
}

// With every pool light in use, one message per light point; templates
// are never handed out.
TEST_F(UnitLights, EmptyPool) {
  for (i32 e = 6; e < 10; e++) Object_Active[light_[e]] = 1;
  for (i32 e = 0; e < 6; e++) Object_Active[light_[e]] = 0;
  add_unit_lights(unit_);
  EXPECT_EQ(Object_Nof_Child[unit_], 0);
  EXPECT_EQ(messages(), "Error, cant find any free unit light...\nError, cant find any free unit light...\n");
  Object_Unit_Type[unit_] = 255;
  empty_log_file();
  add_unit_lights(unit_);
  EXPECT_EQ(messages(), "Error, unit_type 255 add light to 'scout'...\n");
}

// Taking a unit's lights back also takes those of its child objects.
TEST_F(UnitLights, RemovedFromTheUnitAndItsChildren) {
  i32 turret = wb_add_object(1, 1, 153);
  Object_Unit_Type[turret] = 5;
  i32 part = wb_add_object(1, 1, 10);
  wb_link(unit_, part);
  wb_link(unit_, turret);
  add_unit_lights(unit_);
  add_unit_lights(turret);
  ASSERT_EQ(Object_Nof_Child[unit_], 4);
  ASSERT_EQ(Object_Nof_Child[turret], 2);
  remove_unit_lights_of(unit_);
  EXPECT_EQ(Object_Nof_Child[unit_], 2);
  EXPECT_EQ(Object_Child[unit_][0], part);
  EXPECT_EQ(Object_Child[unit_][1], turret);
  EXPECT_EQ(Object_Nof_Child[turret], 0);
  for (i32 e = 6; e < 10; e++) {
    EXPECT_EQ(Object_Active[light_[e]], 0) << e;
    EXPECT_EQ(Object_Parent[light_[e]], ROOT_PARENT) << e;
  }
}

TEST_F(UnitLights, AllUnitLightsGoBackToThePool) {
  i32 other = wb_add_object(1, 1, 151);
  Object_Unit_Type[other] = 5;
  add_unit_lights(unit_);
  add_unit_lights(other);
  // A stale link: a light listed as a child of an object it does not name.
  i32 stray = wb_add_object(1, 1, 10);
  Object_Child[stray][0] = (i16)light_[6];
  Object_Nof_Child[stray] = 1;
  remove_all_unit_lights();
  EXPECT_EQ(Object_Nof_Child[unit_], 0);
  EXPECT_EQ(Object_Nof_Child[other], 0);
  EXPECT_EQ(Object_Nof_Child[stray], 0);
  for (i32 e = 6; e < 10; e++) EXPECT_EQ(Object_Active[light_[e]], 0) << e;
  for (i32 e = 0; e < 6; e++) EXPECT_EQ(Object_Active[light_[e]], 1) << e;
}

// Reading the units file with reload 1 gives every active unit its lights
// again, at the points of the file (scaled by the type's size).
TEST_F(UnitLights, ReloadAttachesLightsAgain) {
  Object_Active[unit_] = 1;
  Object_Class[unit_] = 6;
  First_System_Object = 2;
  reset_unit_scale_factors();
  const std::string file = head() +
                           "TYPE 5 13 1000 300 90 900 60 250 10 2 1500 300  0 0 0 0 0 0 0 0  64 32  2.0\n"
                           " lights= 1  2 100 10 20 30  thrusters= 0 -1\n";
  load(file, 1);
  load(file, 1);
  ASSERT_EQ(Object_Nof_Child[unit_], 1);
  i32 l = Object_Child[unit_][0];
  EXPECT_EQ(l, light_[6]);
  EXPECT_EQ(Object_Translate[l][0], 20);
  EXPECT_EQ(Object_Translate[l][2], 60);
  EXPECT_EQ(Object_Light_Radius[l], 200);
  EXPECT_EQ(Object_Active[light_[7]], 0);
}

}  // namespace
