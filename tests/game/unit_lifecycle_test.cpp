// A unit's life through the effect steps as the frame runs them: it enters
// play at its gate, fades in, cloaks, raises its booster and force field,
// shifts, is drained and leaves play; a teleporter beside it mines,
// collects a pick-up and repairs.
#include "game/bonuses.h"
#include "game/effects.h"
#include "game/frame_jobs.h"
#include "game/unit_life.h"
#include "unit_world.h"

namespace {

class UnitLifecycle : public Unit_World {
 protected:
  // Simulation steps of 6 ticks, the last of every 4 drawn.
  void steps(i32 n) {
    for (i32 k = 0; k < n; ++k) {
      Game_Time += 6;
      list_active();
      update_effects(k % 4 == 3 ? 1 : 0);
      animate_object_scales();
      update_generators();
      remove_destroyed_local_units();
    }
  }
  void arm(i32 o) {
    for (i32 s = 0; s < NOF_EFFECT_SLOTS; ++s) {
      Effect_State[o][s] = EFFECT_READY;
      Effect_Charge[o][s] = 100;
    }
    Effect_State[o][9] = EFFECT_NONE;
    for (i32 c = 0; c < 3; ++c) Object_Base_Ambient[o][c] = Object_Ambient[o][c] = 256;
  }
};

TEST_F(UnitLifecycle, FromTheGateToItsExplosion) {
  Fleet[1].Active = Fleet[2].Active = 1;
  Fleet[1].Ally[1] = 1;
  Fleet[1].Gate_Position[0] = 20000;
  i32 templ = unit(1, 0);
  i32 templ_field = part(templ, 158);
  for (i32 k = 0; k < 4; ++k) wb_set_coord(templ_field, k, 300, 300, 300);
  Fleet[1].Unit_Object_No[0] = static_cast<u32>(templ);

  i32 ship = unit(1, 0);
  i32 field = part(ship, 158);
  i32 booster = part(ship, 160);
  i32 shield = part(ship, 29);
  i32 stealer = unit(2, 0, 148);
  activate_unit(stealer);
  Write_Position[stealer][0] = 20000;

  // Production hands the new unit over: it is placed at its gate and fades in.
  arm(ship);
  activate_unit(ship);
  request_effect(ship, 8, 0, 1);
  EXPECT_EQ(Object_Position[ship][0], 20000);
  EXPECT_EQ(Fleet[1].Units_By_Slot[0], 1u);
  EXPECT_EQ(Object_Active[field], 0) << "the force field waits for its slot";
  steps(4 * 47);
  EXPECT_EQ(Effect_State[ship][8], EFFECT_READY) << "faded in";
  EXPECT_EQ(Effect_State[ship][9], EFFECT_READY) << "and ready to leave";

  // Team orders: cloak, then booster and force field.
  request_effect(ship, 0, 0, 1);
  steps(4 * 47);
  EXPECT_TRUE(is_effect_engaged(ship, 0));
  EXPECT_FALSE(is_field_child_active(ship, 158));
  request_effect(ship, 4, 0, 1);
  request_effect(ship, 5, 0, 1);
  EXPECT_EQ(Object_Active[booster], 1);
  EXPECT_TRUE(is_field_child_active(ship, 158)) << "the field child goes on with its slot";
  steps(4 * 101);
  EXPECT_TRUE(is_effect_engaged(ship, 4));
  EXPECT_TRUE(is_effect_engaged(ship, 5));
  EXPECT_EQ(Object_Active[shield], 1) << "the booster glows on the shield";
  EXPECT_GT(Local_Coordinate[Object_First_Coord[field]][0], 250) << "grown from the template's field";

  // An outside field shifts it; the own devices drain meanwhile.
  request_effect(ship, 3, 1, 1);
  steps(4 * 32);
  EXPECT_EQ(Effect_State[ship][3], EFFECT_ENGAGED_OUTSIDE);
  EXPECT_LT(Effect_Charge[ship][0], 100);

  // Shifted, the stealer takes nothing from it.
  Object_Energy[ship] = 40;
  list_active();
  Game_Time += 92;
  drain_enemy_energy(stealer);
  EXPECT_EQ(Object_Energy[ship], 40) << "out of reach while shifted";

  // Shift, booster and field off: the stealer drains it down to nothing.
  for (i32 slot : {3, 4, 5}) request_effect(ship, slot, slot == 3 ? 1 : 0, 0);
  steps(4 * 101);
  for (i32 slot : {3, 4, 5}) EXPECT_FALSE(is_effect_engaged(ship, slot)) << slot;
  list_active();
  for (i32 pass = 0; pass < 3; ++pass) {
    Game_Time += 92;
    drain_enemy_energy(stealer);
  }
  EXPECT_EQ(Object_Energy[ship], 15) << "the last 15 are not drained";

  // The frame's pass takes it out, and it explodes where it was.
  const std::vector<i32> sprites = explosion_pool(6);
  Object_Energy[ship] = 0;
  const i32 at[3] = {Object_Position[ship][0], Object_Position[ship][1], Object_Position[ship][2]};
  steps(1);
  EXPECT_EQ(Object_Active[ship], 0);
  EXPECT_EQ(Object_Active[field], 0);
  EXPECT_EQ(Fleet[1].Units_By_Slot[0], 0u);
  ASSERT_EQ(Object_Active[sprites[4]], 1) << "an explosion sprite goes off";
  for (i32 a = 0; a < 3; ++a) EXPECT_EQ(Object_Position[sprites[4]][a], at[a]) << a;
}

TEST_F(UnitLifecycle, TeleporterMinesCollectsAndRepairs) {
  Fleet[1].Active = 1;
  Fleet[1].Cdt_Left = 500;
  i32 teleporter = unit(1, 1, 138);
  i32 source = unit(6, 0, 39);
  i32 boost = unit(1, 10, 45);
  i32 fighter = unit(1, 0);
  for (i32 o : {teleporter, source, boost, fighter}) Object_Active[o] = 1;
  Object_Energy[source] = 900;
  Object_Max_Energy[fighter] = 5000;
  Object_Energy[fighter] = 2000;
  arm(boost);
  Effect_State[boost][9] = EFFECT_READY;
  Fleet[1].Storage[0] = 4000;
  Fleet[1].Storage[1] = 5000;
  Object_Scan_Time[teleporter] = static_cast<i32>(Game_Time);
  steps(1);
  Game_Time += 460;
  list_active();
  mine_energy_source(teleporter);
  // Two thirds of the source offered: 300 fill pool 0, 300 overflow into
  // 2 % credits. The boost costs 80; half of its 4000 offered twice: 700
  // fill pool 0, 3300 overflow.
  auto two_percent = [](i64 v) { return static_cast<i32>((v * 21474836) >> 30); };
  EXPECT_EQ(Effect_State[boost][9], EFFECT_SWITCHING_ON_OWN) << "collected: it dematerialises";
  EXPECT_EQ(Fleet[1].Storage[1], 5000u);
  EXPECT_EQ(Fleet[1].Cdt_Left, 500 + two_percent(300) - 80 + two_percent(3300));
  EXPECT_EQ(Object_Energy[fighter], 2012) << "repaired 12";
  EXPECT_EQ(Fleet[1].Storage[0], 5000u - 12);
  steps(4 * 50);
  EXPECT_EQ(Object_Active[boost], 0) << "faded out and gone";
  EXPECT_EQ(Object_Energy[source], 900) << "the source itself loses nothing";
}

}  // namespace
