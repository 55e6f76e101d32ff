// The effect slots' state machine, charge and drain, and the switching
// steps and looks that fade, darken and spark objects.
#include "game/effects.h"

#include <algorithm>

#include "game/effect_looks.h"
#include "graphics/library.h"
#include "unit_world.h"

namespace {

class Effects : public Unit_World {
 protected:
  // A switched-on unit in the active list with every slot ready and full.
  i32 ready_unit(i32 fleet = 1, i32 type = 16) {
    i32 o = unit(fleet, 0, type);
    Object_Active[o] = 1;
    for (i32 s = 0; s < NOF_EFFECT_SLOTS; ++s) {
      Effect_State[o][s] = EFFECT_READY;
      Effect_Charge[o][s] = 100;
      Effect_Time[o][s] = Game_Time;
    }
    for (i32 c = 0; c < 3; ++c) Object_Base_Ambient[o][c] = Object_Ambient[o][c] = 256;
    list_active();
    return o;
  }
  // Steps of 23 ticks until the slot reaches the state; the number taken.
  i32 steps_until(i32 o, i32 slot, u8 state, i32 limit = 200) {
    for (i32 n = 1; n <= limit; ++n) {
      Game_Time += 23;
      update_effects(0);
      if (Effect_State[o][slot] == state) return n;
    }
    return -1;
  }
};

TEST_F(Effects, RequestTable) {
  struct Case {
    u8 state;
    i32 source, on;
    u8 after;
  } cases[] = {
      {1, 0, 1, 2}, {8, 0, 1, 2}, {1, 1, 1, 4}, {8, 1, 1, 4}, {2, 0, 1, 2}, {2, 1, 1, 3}, {4, 0, 1, 3},
      {4, 1, 1, 4}, {5, 0, 1, 5}, {5, 1, 1, 6}, {7, 0, 1, 6}, {7, 1, 1, 7}, {3, 0, 1, 3}, {3, 1, 1, 3},
      {6, 0, 1, 6}, {6, 1, 1, 6}, {2, 0, 0, 8}, {5, 0, 0, 8}, {2, 1, 0, 2}, {5, 1, 0, 5}, {4, 0, 0, 4},
      {7, 0, 0, 7}, {4, 1, 0, 8}, {7, 1, 0, 8}, {3, 0, 0, 4}, {3, 1, 0, 2}, {6, 0, 0, 7}, {6, 1, 0, 5},
      {1, 0, 0, 1}, {1, 1, 0, 1}, {8, 0, 0, 8}, {8, 1, 0, 8}, {0, 0, 1, 0}, {0, 1, 1, 0}, {9, 0, 1, 9},
  };
  i32 o = ready_unit();
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << int(c.state) << " source " << c.source << " on " << c.on);
    Effect_State[o][4] = c.state;
    Effect_Value[o][4] = 55;
    request_effect(o, 4, c.source, c.on);
    EXPECT_EQ(Effect_State[o][4], c.after);
    const bool started = c.state == 1 || c.state == 8;
    if (c.after == 8 && c.state != 8) {
      EXPECT_EQ(Effect_Value[o][4], 100) << "from the off start";
    } else if (started && (c.after == 2 || c.after == 4)) {
      EXPECT_EQ(Effect_Value[o][4], 0) << "from the on start";
    } else {
      EXPECT_EQ(Effect_Value[o][4], 55);
    }
  }
  request_effect(o, 10, 0, 1);
  request_effect(o, -1, 0, 1);
  request_effect(MAX_OBJECTS, 0, 0, 1);
}

TEST_F(Effects, OwnDeviceNeedsChargeAndThePlayerNeverShifts) {
  i32 o = ready_unit();
  i32 field = part(o, 158);
  Effect_Charge[o][5] = 25;
  request_effect(o, 5, 0, 1);
  EXPECT_EQ(Effect_State[o][5], EFFECT_READY);
  request_effect(o, 5, 1, 1);
  EXPECT_EQ(Effect_State[o][5], EFFECT_SWITCHING_ON_OUTSIDE) << "an outside field needs no charge";
  EXPECT_EQ(Object_Active[field], 0) << "and switches no field child";
  Effect_State[o][5] = EFFECT_READY;
  Effect_Charge[o][5] = 26;
  request_effect(o, 5, 0, 1);
  EXPECT_EQ(Effect_State[o][5], EFFECT_SWITCHING_ON_OWN);
  EXPECT_EQ(Object_Active[field], 1);

  Player_Object = static_cast<u32>(o);
  for (i32 source : {0, 1}) {
    request_effect(o, 3, source, 1);
    EXPECT_EQ(Effect_State[o][3], EFFECT_READY);
  }
}

TEST_F(Effects, ChargeAndDrain) {
  i32 o = ready_unit();
  Effect_State[o][1] = EFFECT_ENGAGED_OWN;   // stealth, engaged by the own device
  Effect_Charge[o][1] = 11;
  Effect_State[o][2] = EFFECT_ENGAGED_OUTSIDE;   // engaged by an outside field only
  Effect_Charge[o][2] = 50;
  Effect_State[o][4] = EFFECT_ENGAGED_OWN;
  Effect_Charge[o][4] = UNLIMITED_CHARGE;
  Effect_Value[o][4] = 100;
  Effect_Charge[o][0] = 40;  // ready: recharges
  Game_Time += 91;
  update_effects(0);
  EXPECT_EQ(Effect_Charge[o][1], 11) << "91 ticks are not enough";
  Game_Time += 1;
  update_effects(0);
  EXPECT_EQ(Effect_Charge[o][1], 9);
  EXPECT_EQ(Effect_Charge[o][0], 41);
  Game_Time += 92;
  update_effects(0);
  EXPECT_EQ(Effect_State[o][1], EFFECT_SWITCHING_OFF) << "at 9 the next drain step switches it off";
  EXPECT_EQ(Effect_Charge[o][2], 50);
  EXPECT_EQ(Effect_State[o][2], EFFECT_ENGAGED_OUTSIDE);
  EXPECT_EQ(Effect_Charge[o][4], UNLIMITED_CHARGE);
  Effect_Charge[o][0] = 100;
  Game_Time += 92;
  update_effects(0);
  EXPECT_EQ(Effect_Charge[o][0], 100);

  // Both sources, then the own device lets go: the outside field holds it.
  Effect_State[o][6] = EFFECT_ENGAGED_OUTSIDE;
  request_effect(o, 6, 0, 1);
  EXPECT_EQ(Effect_State[o][6], EFFECT_ENGAGED_BOTH);
  request_effect(o, 6, 0, 0);
  EXPECT_EQ(Effect_State[o][6], EFFECT_ENGAGED_OUTSIDE);
}

TEST_F(Effects, GatesAndPickupsRunTheirSlotsOtherNonUnitsDoNot) {
  i32 gate = ready_unit(1, 135), pickup = ready_unit(1, 44), rock = ready_unit(1, 39);
  for (i32 o : {gate, pickup, rock}) {
    Effect_State[o][0] = 12;   // a damaged state
    Effect_Charge[o][1] = 10;
  }
  Game_Time += 92;
  update_effects(0);
  EXPECT_EQ(Effect_State[gate][0], EFFECT_NONE);
  EXPECT_EQ(Effect_Charge[gate][1], 11);
  EXPECT_EQ(Effect_Charge[pickup][1], 11);
  EXPECT_EQ(Effect_State[rock][0], 12);
  EXPECT_EQ(Effect_Charge[rock][1], 10);
}

TEST_F(Effects, CloakTakes46StepsOnAndTenOff) {
  i32 o = ready_unit();
  request_effect(o, 0, 0, 1);
  ASSERT_EQ(Effect_State[o][0], EFFECT_SWITCHING_ON_OWN);
  // Thirty darkening steps (-30 .. -1) take the ambient down by 16 each.
  for (i32 n = 0; n < 30; ++n) {
    Game_Time += 23;
    update_effects(0);
  }
  EXPECT_EQ(Object_Ambient[o][0], 0);   // 256 - 30 x 16, held at 0
  EXPECT_EQ(Effect_Value[o][0], -1);
  EXPECT_EQ(steps_until(o, 0, 5), 16) << "filter greys 0 .. 15";
  EXPECT_EQ(Universe_Face[Object_First_Face[o]].Type_In_Use, 2);
  EXPECT_EQ(Universe_Face[Object_First_Face[o]].Color, (15 << 10) | (15 << 5) | 15);

  Object_Ambient[o][1] = 100;
  request_effect(o, 0, 0, 0);
  EXPECT_EQ(steps_until(o, 0, 1), 10);
  EXPECT_EQ(Object_Ambient[o][1], 256);
  EXPECT_EQ(Object_Static_Update[o], 0);
}

TEST_F(Effects, MaterialiseAndDematerialise) {
  i32 o = ready_unit();
  Effect_State[o][9] = EFFECT_NONE;
  Universe_Face[Object_First_Face[o]].Type = 4;
  Universe_Face[Object_First_Face[o]].Base_Color = 1234;
  request_effect(o, 8, 0, 1);
  Game_Time += 23;
  update_effects(0);   // the switch-on: grey 0 at once, then switching off from 15
  EXPECT_EQ(Effect_State[o][8], EFFECT_SWITCHING_OFF);
  EXPECT_EQ(Universe_Face[Object_First_Face[o]].Color, 0);
  EXPECT_EQ(steps_until(o, 8, 1), 46);
  EXPECT_EQ(Effect_State[o][9], EFFECT_READY);
  EXPECT_EQ(Effect_Charge[o][9], 100);
  EXPECT_EQ(Universe_Face[Object_First_Face[o]].Type_In_Use, 4);
  EXPECT_EQ(Universe_Face[Object_First_Face[o]].Color, 1234);

  request_effect(o, 9, 0, 1);
  Game_Time += 23;
  update_effects(0);
  EXPECT_EQ(Effect_State[o][9], EFFECT_SWITCHING_OFF);
  EXPECT_EQ(steps_until(o, 9, 0), 46);   // 30 darkening, 16 greys
  EXPECT_EQ(Object_Active[o], 0);
  EXPECT_EQ(Effect_State[o][8], EFFECT_NONE);
}

TEST_F(Effects, DimensionalShiftTurnsImagesTransparentWhenEngaged) {
  i32 o = ready_unit();
  i32 f0 = Object_First_Face[o];
  Universe_Face[f0].Type = Universe_Face[f0].Type_In_Use = 4;
  Universe_Face[f0 + 1].Type = Universe_Face[f0 + 1].Type_In_Use = 0;
  request_effect(o, 3, 0, 1);
  EXPECT_EQ(steps_until(o, 3, 6, 30), -1);
  EXPECT_EQ(Universe_Face[f0].Type_In_Use, 4) << "not before it is engaged";
  EXPECT_EQ(steps_until(o, 3, 5), 1) << "31 steps in all";
  EXPECT_EQ(Universe_Face[f0].Type_In_Use, 6);
  EXPECT_EQ(Universe_Face[f0 + 1].Type_In_Use, 2);
  request_effect(o, 3, 0, 0);
  EXPECT_EQ(steps_until(o, 3, 1), 7);   // 31 down by 5 to 0 or below
  EXPECT_EQ(Universe_Face[f0].Type_In_Use, 4);
  EXPECT_EQ(Universe_Face[f0 + 1].Type_In_Use, 0);
  EXPECT_EQ(Object_Ambient[o][0], 256);
}

TEST_F(Effects, ForceFieldGrowsFromTheTemplateAndWobblesAtFullSize) {
  i32 templ = unit(1, 2);
  i32 model = part(templ, 158);
  for (i32 k = 0; k < 4; ++k) wb_set_coord(model, k, 1000, 1000, 1000);
  Fleet[1].Unit_Object_No[2] = static_cast<u32>(templ);
  i32 o = ready_unit();
  Object_Unit_No[o] = 2;
  i32 field = part(o, 158);
  // Up to 20 percent it grows smoothly: no jitter drawn.
  grow_force_field(o, 20);
  EXPECT_EQ(Object_Active[field], 1);
  for (i32 k = 0; k < 4; ++k)
    for (i32 a = 0; a < 3; ++a) EXPECT_EQ(Local_Coordinate[Object_First_Coord[field] + k][a], 200);
  // At 100 it wobbles by up to 10 percent on x and y and 2 on z.
  i32 lo[3] = {1000000, 1000000, 1000000}, hi[3] = {0, 0, 0};
  for (i32 n = 0; n < 200; ++n) {
    grow_force_field(o, 100);
    for (i32 a = 0; a < 3; ++a) {
      i32 v = Local_Coordinate[Object_First_Coord[field]][a];
      lo[a] = std::min(lo[a], v);
      hi[a] = std::max(hi[a], v);
    }
  }
  EXPECT_EQ(lo[0], 900);
  EXPECT_EQ(hi[1], 1100);
  EXPECT_GE(lo[2], 980);
  EXPECT_LE(hi[2], 1020);
  EXPECT_LT(lo[2], 1000);
  // No template child of the type: the field is left alone.
  Fleet[1].Unit_Object_No[2] = 0;
  Object_Active[field] = 0;
  grow_force_field(o, 50);
  EXPECT_EQ(Object_Active[field], 0);
}

TEST_F(Effects, SparksCrawlOverTheModel) {
  struct Case {
    i32 type, screen;
    u16 red, green, blue;
  } cases[] = {
      {2, 50, 511, 300, 0},   // debris: red and yellow
      {16, 50, 0, 0, 511},    // anything else: blue
      {16, 0, 0, 0, 0},       // too small on screen: nothing
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    SetUp();
    Min_Object_Screen_Size = 3;
    i32 o = ready_unit(1, c.type);
    Object_Screen_Size[o] = c.screen;
    i32 c2 = Object_First_Coord[o] + 2;
    for (i32 k = 0; k < 3; ++k) Coordinate_Lit_Color[c2][k] = Coordinate_Shade[c2][k] = 0;
    Effect_Value[o][7] = 2;   // p0 at coordinate 2, p1 and p2 at 0
    // Debris draws a green for each of its three points; then the walk
    // starts at face 0 (coordinates 0, 1, 2), where corner 2 steps on to
    // corner 0; then no relight.
    if (c.type == 2)
      script_random_values({300, 300, 300, 0, 0, 1});
    else
      script_random_values({0, 0, 1});
    spark_electric_effect(o);
    EXPECT_EQ(Coordinate_Lit_Color[c2][0], c.red);
    EXPECT_EQ(Coordinate_Shade[c2][1], c.green);
    EXPECT_EQ(Coordinate_Lit_Color[c2][2], c.blue);
    if (c.screen > 0) {
      EXPECT_EQ(Effect_Value[o][7], 0 + 0) << "p0 walked to coordinate 0";
    }
  }
  // No faces to walk over: the spark stays lit, nothing else.
  i32 bare = ready_unit(1, 16);
  Object_Nof_Face[bare] = 0;
  Object_Screen_Size[bare] = 50;
  Effect_Value[bare][7] = 1;
  spark_electric_effect(bare);
  EXPECT_EQ(Effect_Value[bare][7], 1);
}

}  // namespace
