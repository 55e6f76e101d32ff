// FIELDS started as the sim starts it and run through the game frame, with
// the calls that team orders, the AI and field zones make put in at set
// steps: a fighter of fleet 0 cloaks and raises its force field, fleet 1's
// fighter is drained to nothing and leaves play in a burst, the fighter
// collects the energy boost, which fades out, and every sprite goes back
// to its pool.
#include <vector>

#include "game/bonuses.h"
#include "game/effects.h"
#include "game/hits.h"
#include "mission_run.h"
#include "world/slots.h"

namespace {

constexpr i32 FIGHTER = 151, FORCE_FIELD = 158, WARP_FIELD = 157, ENERGY_BOOST_2 = 43, SPRITES = 1;
constexpr i32 CLOAK = 0, FORCE = 5;

class EffectsRun : public Mission_Run {
 protected:
  // The unit of the fleet with a child of the type.
  static i32 unit_with_child(u32 fleet, i32 type) {
    for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
      if (Object_Type_No[o] == type && Object_Parent[o] >= 2 && Object_Fleet_No[o] == fleet) return Object_Parent[o];
    return 0;
  }
  static i32 first_of_type(i32 type) {
    for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
      if (Object_Type_No[o] == type && Object_Active[o] == 1) return (i32)o;
    return 0;
  }
  static i32 sprites_on() {
    i32 n = 0;
    const Type_Object_Row &row = Type_Object_List[SPRITES];
    for (u32 e = 4; e < row.Count && e < (u32)TYPE_LIST_ENTRIES; e++) n += Object_Active[row.Object[e]] == 1;
    return n;
  }
  void steps(i32 n) {
    for (i32 k = 0; k < n; k++) ASSERT_TRUE(step());
  }
};

TEST_F(EffectsRun, CloakForceFieldDrainAndPickUp) {
  ASSERT_NO_FATAL_FAILURE(start("FIELDS", 3));
  const i32 blue = unit_with_child(0, FORCE_FIELD), red = unit_with_child(1, WARP_FIELD);
  const i32 boost = first_of_type(ENERGY_BOOST_2);
  ASSERT_TRUE(blue && red && boost) << blue << " " << red << " " << boost;
  ASSERT_EQ(Object_Type_No[blue], FIGHTER);

  // A team order's cloak and force field, with charge for both.
  for (i32 slot : {CLOAK, FORCE}) {
    Effect_State[blue][slot] = 1;
    Effect_Charge[blue][slot] = 100;
  }
  // Fleet 1's fighter drained to nothing: removed in the next step, in a
  // burst.
  ASSERT_EQ(Object_Active[red], 1);
  change_energy(red, -Object_Energy[red]);
  EXPECT_EQ(Object_Energy[red], 0);
  steps(1);
  EXPECT_EQ(Object_Active[red], 0) << "removed";
  EXPECT_GT(sprites_on(), 0) << "its explosion";

  request_effect(blue, CLOAK, 0, 1);
  request_effect(blue, FORCE, 0, 1);
  // Both switch on in steps of their own (the cloak fades in 46 of them,
  // one each 23 ticks), then hold.
  i32 cloaked = 0, shielded = 0;
  for (i32 k = 1; k <= 400 && !(cloaked && shielded); k++) {
    ASSERT_TRUE(step());
    if (!cloaked && is_effect_engaged(blue, CLOAK)) cloaked = k;
    if (!shielded && is_effect_engaged(blue, FORCE)) shielded = k;
  }
  EXPECT_GE(cloaked, 46 * 23 / 6) << "the fade-in takes its steps";
  EXPECT_NE(shielded, 0);
  EXPECT_TRUE(is_field_child_active(blue, FORCE_FIELD)) << "the force field's child is up";
  EXPECT_EQ(Object_Targetable[blue], 0) << "cloaked: no one can take it as target";

  // Fleet 0's fighter collects the energy boost: the pick-up fades out.
  pick_up_bonus(blue, boost);
  i32 gone = 0;
  for (i32 k = 1; k <= 200 && !gone; k++) {
    ASSERT_TRUE(step());
    if (Object_Active[boost] == 0) gone = k;
  }
  EXPECT_NE(gone, 0) << "dematerialised";

  // The run goes on with every sprite back in its pool.
  steps(120);
  EXPECT_EQ(sprites_on(), 0);
}

}  // namespace
