// The weapon-kind mappings, unit prices and health percentages.
#include "units_fixture.h"

using namespace units_test;

namespace {

// Kind, shot type, the other types of the kind, ammunition type.
struct Kind_Row {
  i32 kind, shot, other1, other2, ammo;
};
const Kind_Row Kind_Rows[] = {
    {1, 55, 57, -1, 57},    {2, 61, 62, 63, 63},    {3, 64, 65, 66, 66},    {4, 67, 68, 69, 69},
    {5, 70, 71, 72, 72},    {6, 73, 74, 75, 75},    {7, 76, 77, 78, 78},    {8, 79, 80, 81, 81},
    {9, 82, 83, 84, 84},    {10, 85, 86, 87, 87},   {11, 88, 89, 90, 90},   {12, 91, -1, -1, -1},
    {13, 92, -1, -1, -1},   {14, 93, 94, -1, 94},   {15, 95, 96, 97, 97},   {16, 98, 99, 100, 100},
    {17, 101, 102, -1, -1}, {18, 103, 104, 105, 105}, {19, 58, 59, 60, 60}, {20, 106, 107, 108, 108},
    {21, 109, 110, 111, 111}, {22, 112, 113, -1, 113}, {23, 114, 115, -1, -1}, {24, 116, 117, -1, -1},
};

TEST(WeaponKinds, EveryKindMapsBothWays) {
  i32 kind_of[256];
  for (i32 &k : kind_of) k = 0;
  for (const Kind_Row &r : Kind_Rows) {
    SCOPED_TRACE(r.kind);
    EXPECT_EQ(weapon_kind_to_type(r.kind), r.shot);
    EXPECT_EQ(weapon_kind_to_ammo_type(r.kind), r.ammo);
    kind_of[r.shot] = r.kind;
    if (r.other1 >= 0) kind_of[r.other1] = r.kind;
    if (r.other2 >= 0) kind_of[r.other2] = r.kind;
    if (r.ammo >= 0) {
      EXPECT_EQ(type_to_weapon_kind(weapon_kind_to_ammo_type(r.kind)), r.kind);
    }
  }
  // Every other type, 56 among them, maps to no kind.
  for (i32 type = -5; type < 256; type++)
    EXPECT_EQ(type_to_weapon_kind(type), type < 0 ? 0 : kind_of[type]) << type;
  EXPECT_EQ(type_to_weapon_kind(56), 0);
  EXPECT_EQ(type_to_weapon_kind(57), 1);
  EXPECT_EQ(type_to_weapon_kind(90), 11);
  EXPECT_EQ(type_to_weapon_kind(111), 21);
  for (i32 kind : {-1, 0, 25, 1000}) {
    EXPECT_EQ(weapon_kind_to_type(kind), -1) << kind;
    EXPECT_EQ(weapon_kind_to_ammo_type(kind), -1) << kind;
  }
}

TEST(UnitObjectTypes, KindIndexToObjectType) {
  const i32 want[20] = {138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
                        148, 149, 150, 151, 152, 153, 154, 155, 26, 21};
  for (i32 k = 0; k < 20; k++) EXPECT_EQ(Unit_Object_Type_Table[k], want[k]) << k;
}

class UnitCosts : public UnitsTest {};

// Upgrade u adds the price of the fleet's level of u; upgrades 15..20 count
// for unit type 0 only, 11..14 only with their field-effect slot.
TEST_F(UnitCosts, UpgradesAddTheirLevelPrice) {
  for (i32 u = 0; u < 21; u++)
    for (i32 l = 0; l < 8; l++) Upgrade_Definition.Upgrade_Cost[u][l] = (u32)(1000 * l + u);
  Fleet_Record &fleet = Fleet[3];
  for (i32 u = 0; u < 21; u++) fleet.Upgrade_Done[u][0] = 1;
  Unit_Definition.Cost[0] = 50000;
  Unit_Definition.Cost[1] = 60000;
  Unit_Definition.Cost[2] = 70000;
  // Type 2 has effect slots 0 (upgrade 11) and 2 (upgrade 14), the latter
  // with value 2; slot 3 holds 3, which does not count.
  Unit_Definition.Unit_Effect_Available[2][0] = 1;
  Unit_Definition.Unit_Effect_Available[2][2] = 2;
  Unit_Definition.Unit_Effect_Available[2][3] = 3;
  const u32 *cost = fleet.Unit_Cost;
  compute_unit_costs(3);
  auto step = [](i32 u) { return 1000u + (u32)u; };
  u32 base = 0;
  for (i32 u = 2; u <= 10; u++) base += step(u);
  u32 fields = step(11) + step(12) + step(13) + step(14);
  u32 late = 0;
  for (i32 u = 15; u <= 20; u++) late += step(u);
  EXPECT_EQ(cost[0], 50000u + base + late);
  EXPECT_EQ(cost[1], 60000u + base);
  EXPECT_EQ(cost[2], 70000u + base + step(11) + step(14));
  EXPECT_LT(cost[2], 70000u + base + fields);
  // A level beyond the seven steps costs the last step.
  fleet.Upgrade_Done[5][0] = 500;
  compute_unit_costs(3);
  EXPECT_EQ(cost[1], 60000u + base - step(5) + 7005u);
}

TEST(Health, PercentOfMaximumEnergy) {
  struct Case {
    i32 energy, max, health;
  } cases[] = {{50, 100, 50}, {1, 3, 33}, {100, 100, 100}, {7, 0, 0}, {7, -4, 0}, {2000000000, 2100000000, 95}};
  i32 o = 2;
  for (const Case &c : cases) {
    Object_Energy[o] = c.energy;
    Object_Max_Energy[o] = c.max;
    EXPECT_EQ(get_health_percent(o), c.health) << c.energy << "/" << c.max;
    EXPECT_EQ(get_damage_percent(o), 100 - c.health);
  }
}

}  // namespace
