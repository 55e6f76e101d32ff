// The game's own units file reads without a message, and damaged copies of
// it (cut short, bytes changed) never leave a count beyond its table.
#include "units_fixture.h"

#include <random>

using namespace units_test;

namespace {

// Runs the real data file through the loader, first whole and then damaged. The whole file must
// load without a message and fill the entries checked for every type, weapon kind and upgrade. The
// damaged copies may lose or garble values, so for them only the shared range check applies. Each
// damaged load starts from reset tables, so a bad count belongs to the copy just read.
class UnitsDataFile : public UnitsTest {
 protected:
  static std::string game_file() { return read_text(std::string(KV_BUILD_DATA_DIR) + "/kvgame.cfg"); }
  // Every count the tables hold lies within the arrays it indexes.
  static void expect_counts_in_range() {
    const Unit_Definition_Table &d = Unit_Definition;
    for (i32 t = 0; t < NOF_UNIT_TYPES; t++) {
      ASSERT_LE(d.Nof_Unit_Light[t], 4) << t;
      ASSERT_LE(d.Nof_Unit_Thruster[t], 3) << t;
      for (i32 w = 0; w < 4; w++) {
        ASSERT_LE(d.Nof_Launch[t][w], 6u) << t;
        ASSERT_GE(d.Weapon_List[t][w], -1) << t;
        ASSERT_LE(d.Weapon_List[t][w], 24) << t;
      }
      for (i32 k = 0; k < NOF_WEAPON_KINDS; k++) ASSERT_LE(d.Weapon_Slot_Of_Kind[t][k], 3) << t;
      // Passes for types a cut file never reaches too, because reset_tables starts every size at
      // 1.0 and not at zero.
      ASSERT_GE(d.Unit_Scale[t], 0.1f) << t;
      ASSERT_LE(d.Unit_Scale[t], 10.0f) << t;
    }
    for (i32 u = 0; u < NOF_UPGRADES; u++) ASSERT_LE(Upgrade_Definition.Nof_Upgrade[u], 7u) << u;
    for (i32 k = 0; k < NOF_WEAPON_KINDS; k++) {
      ASSERT_GE(Weapon_Param[k], 0);
      ASSERT_LE(Weapon_Param[k], 100);
    }
  }
};

TEST_F(UnitsDataFile, GameFileDefinesEveryTypeKindAndUpgrade) {
  std::string text = game_file();
  ASSERT_FALSE(text.empty());
  // The reload gives active units their lights. Four free ones cover the single unit below, as a
  // type holds at most four; an empty pool would log a message.
  add_light_pool(4);
  i32 unit = wb_add_object(4, 1, 151);
  Object_Unit_Type[unit] = 11;
  Object_Active[unit] = 1;
  First_System_Object = 2;
  reset_unit_scale_factors();
  load(text, 0);
  load(text, 1);
  EXPECT_EQ(messages(), "");
  const Unit_Definition_Table &d = Unit_Definition;
  bool kind_used[NOF_WEAPON_KINDS] = {};
  for (i32 t = 0; t < NOF_UNIT_TYPES; t++) {
    SCOPED_TRACE(t);
    EXPECT_GT(d.Cost[t], 0u);
    EXPECT_GT(d.CreateTime[t], 0u);
    EXPECT_NE(d.Weapon_List[t][0], -1);
    for (i32 w = 0; w < 4; w++) {
      i32 k = d.Weapon_List[t][w];
      if (k < 1) continue;
      kind_used[k] = true;
      // Also fails if a type lists one kind in two slots, since the reverse table holds a single
      // slot per kind.
      EXPECT_EQ(d.Weapon_Slot_Of_Kind[t][k], w);
      EXPECT_GE(d.Nof_Launch[t][w], 1u);
      EXPECT_GT(d.Weapon_Delay[t][w][0], 0);
    }
  }
  for (i32 k = 1; k < NOF_WEAPON_KINDS; k++) {
    EXPECT_TRUE(kind_used[k]) << k;
    // Reset leaves the cone at 0, so 500 or more shows that a WEAPON record was read for this
    // kind.
    EXPECT_GE(Weapon_Firing_Cone[k], 500) << k;
  }
  for (i32 u = 0; u < NOF_UPGRADES; u++) EXPECT_GT(Upgrade_Definition.Nof_Upgrade[u], 0u) << u;
  EXPECT_EQ(Object_Type_No[unit], Unit_Object_Type_Table[13]);
  EXPECT_GT(Object_Max_Energy[unit], 0);
  expect_counts_in_range();
}

TEST_F(UnitsDataFile, CutShortAnywhere) {
  std::string text = game_file();
  ASSERT_GT(text.size(), 1000u);
  for (size_t n = 0; n < text.size(); n += 89) {
    SCOPED_TRACE(n);
    reset_tables();
    load(text.substr(0, n), 1);
    expect_counts_in_range();
    // A failed ASSERT in the helper returns only from the helper, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

TEST_F(UnitsDataFile, BytesChanged) {
  std::string text = game_file();
  // The fixed seed repeats the same damage every run, so a failing round number can be reproduced.
  std::mt19937 random(12345);
  const char replacements[] = "-9=x.\"7 \n0";
  for (i32 round = 0; round < 200; round++) {
    SCOPED_TRACE(round);
    std::string damaged = text;
    for (i32 i = 0; i < 20; i++) {
      size_t at = random() % damaged.size();
      // The - 1 keeps the string's closing null out of the picks.
      damaged[at] = random() % 2 ? (char)(random() % 256) : replacements[random() % (sizeof replacements - 1)];
    }
    reset_tables();
    load(damaged, 1);
    expect_counts_in_range();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
