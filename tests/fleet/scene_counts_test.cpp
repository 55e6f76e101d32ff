// Units a mission's scene places count in their fleets from the start, as
// the units the fleet file asks for do: the fixture mission "COUNTS" (see
// data/scenes/counts.3d and data/game/COUNTS.def) started as the sim
// starts it, then its counts, a unit lost, the buying limits and the
// victory test.
#include <gtest/gtest.h>

#include "fleet/fleet_ai.h"
#include "game/fleetrec.h"
#include "game/missions.h"
#include "game/predicates.h"
#include "game/unit_life.h"
#include "game/mission_run.h"

namespace {

constexpr i32 FIGHTER_SLOT = 1, CRUISER_SLOT = 4, MARKER_SLOT = 6;

class SceneCounts : public Mission_Run {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(start("COUNTS", 1)); }

  static u32 sum(const u32 *counts, size_t n) {
    u32 total = 0;
    for (size_t k = 0; k < n; k++) total += counts[k];
    return total;
  }
  // Fleet 1's units, in the scene's order.
  static std::vector<i32> units_of(u32 fleet) {
    std::vector<i32> units;
    for (u32 o = First_System_Object; o < Nof_Universe_Object; o++)
      if (Object_Active[o] == 1 && Object_Fleet_No[o] == fleet && is_root_unit(static_cast<i32>(o)))
        units.push_back(static_cast<i32>(o));
    return units;
  }
  static void destroy(i32 o) {
    Object_Energy[o] = 0;
    remove_destroyed_local_units();
  }
};

// Each unit once: fleet 0 has the scene's two fighters and cruiser, the
// unit its marker asked for and the fighter its fleet file starts in a run;
// fleet 1 the scene's two fighters.
TEST_F(SceneCounts, EveryUnitInPlayCountsOnceAtTheStart) {
  const Fleet_Record &blue = Fleet[0], &red = Fleet[1];
  EXPECT_EQ(blue.Nof_Units, 2u + 1u + 1u + 1u);
  EXPECT_EQ(blue.Units_By_Slot[FIGHTER_SLOT], 2u + 1u);
  EXPECT_EQ(blue.Units_By_Slot[CRUISER_SLOT], 1u);
  EXPECT_EQ(blue.Units_By_Slot[MARKER_SLOT], 1u);
  EXPECT_EQ(red.Nof_Units, 2u);
  EXPECT_EQ(red.Units_By_Slot[FIGHTER_SLOT], 2u);
  for (const Fleet_Record *f : {&blue, &red}) {
    EXPECT_EQ(sum(f->Units_By_Slot, NOF_FLEET_SLOTS), f->Nof_Units);
    EXPECT_EQ(sum(f->Units_By_Class, 11), f->Nof_Units) << "each unit in its class once";
    EXPECT_EQ(sum(f->Units_By_Type, NOF_OBJECT_TYPES), f->Nof_Units) << "each unit under its type once";
  }
}

TEST_F(SceneCounts, AUnitLostLeavesTheCounts) {
  std::vector<i32> red = units_of(1);
  ASSERT_EQ(red.size(), 2u);
  const u32 fighter_class = Object_Class[red[0]], fighter_type = Object_Type_No[red[0]];
  const u32 in_class = Fleet[1].Units_By_Class[fighter_class], of_type = Fleet[1].Units_By_Type[fighter_type];
  destroy(red[0]);
  EXPECT_EQ(Fleet[1].Nof_Units, 1u);
  EXPECT_EQ(Fleet[1].Units_By_Slot[FIGHTER_SLOT], 1u);
  EXPECT_EQ(Fleet[1].Units_By_Class[fighter_class], in_class - 1);
  EXPECT_EQ(Fleet[1].Units_By_Type[fighter_type], of_type - 1);
  EXPECT_EQ(Fleet[0].Nof_Units, 5u) << "the other fleet keeps its count";
}

// The standing orders buy only up to the counts the scene's units fill.
TEST_F(SceneCounts, BuyingStopsAtTheLimitsTheSceneUnitsFill) {
  Fleet_Record &blue = Fleet[0], &red = Fleet[1];
  // Fleet 0 holds its five units at once: a sixth is not bought.
  blue.Production_Max[FIGHTER_SLOT] = 9;
  const i32 credits = blue.Cdt_Left;
  check_fleet_production(0);
  EXPECT_EQ(blue.Production_Count[FIGHTER_SLOT], 0u);
  EXPECT_EQ(blue.Cdt_Left, credits);
  // Fleet 1 has room: its slot order counts the scene's two fighters.
  red.Cdt_Left = 20000;
  red.Production_Max[FIGHTER_SLOT] = 2;
  check_fleet_production(1);
  EXPECT_EQ(red.Production_Count[FIGHTER_SLOT], 0u) << "two wanted, two there";
  red.Production_Max[FIGHTER_SLOT] = 3;
  check_fleet_production(1);
  EXPECT_EQ(red.Production_Count[FIGHTER_SLOT], 1u) << "a third is bought";
  // One lost, fleet 0 buys its fifth again.
  destroy(units_of(0).back());
  check_fleet_production(0);
  EXPECT_EQ(blue.Production_Count[FIGHTER_SLOT], 1u);
}

// Fleet 1 has no credits: the scene's fighters alone keep it in the battle.
TEST_F(SceneCounts, TheVictoryTestSeesTheSceneUnits) {
  std::vector<i32> red = units_of(1);
  ASSERT_EQ(red.size(), 2u);
  ASSERT_EQ(Fleet[1].Cdt_Left, 0);
  check_fleet_victory();
  EXPECT_EQ(Mission_Over, 0);
  destroy(red[0]);
  check_fleet_victory();
  EXPECT_EQ(Mission_Over, 0) << "one fighter left";
  destroy(red[1]);
  check_fleet_victory();
  EXPECT_EQ(Mission_Over, 1);
  EXPECT_EQ(Mission_Result, 1) << "fleet 0 wins";
}

}  // namespace
