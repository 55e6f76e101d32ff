// The strategic areas of the fleets.
#include "fleet/areas.h"
#include "fleet_ai_fixture.h"
#include "game/predicates.h"
#include "world/strategies.h"

#include <random>

namespace {

using Areas = FleetAiWorld;

TEST_F(Areas, OneGateGivesEveryFleetOneResourceArea) {
  const i32 gate = add(AMMO_GATE, 0, 1000, 0, 2000);
  fighter(1, 5000);   // a plain object: it sets no flag
  build_all_fleet_areas();
  for (i32 f = 0; f < 2; ++f) {
    ASSERT_EQ(Fleet[f].Nof_Area, 1u) << f;
    EXPECT_EQ(Fleet[f].Area_Centre[0][0], 1000);
    EXPECT_EQ(Fleet[f].Area_Centre[0][2], 2000);
  }
  // The gate is a key object: allied to its own fleet, hostile to the other.
  EXPECT_EQ(Fleet[0].Area_Flags[0], AREA_RESOURCE | AREA_ALLIES);
  EXPECT_EQ(Fleet[1].Area_Flags[0], AREA_RESOURCE | AREA_ENEMIES);
  EXPECT_EQ(Fleet[2].Nof_Area, 0u);   // inactive
  (void)gate;
}

TEST_F(Areas, BareResourceTakesItsSideFromTeleporters) {
  add(ENERGY_SOURCE, 15, 0);   // a key object of no side
  add(ENERGY_SOURCE, 15, 500000);
  add(TELEPORTER, 1, 20000);
  build_all_fleet_areas();
  ASSERT_EQ(Fleet[0].Nof_Area, 2u);
  EXPECT_EQ(Fleet[0].Area_Flags[0], AREA_RESOURCE | AREA_ENEMIES);
  EXPECT_EQ(Fleet[1].Area_Flags[0], AREA_RESOURCE | AREA_ALLIES);
  EXPECT_EQ(Fleet[0].Area_Flags[1], AREA_RESOURCE);
}

TEST_F(Areas, WithoutSeedsClustersOfAttackableObjectsBecomeAreas) {
  fighter(0, 0);
  fighter(0, 30000);
  fighter(1, 40000);
  fighter(1, 300000);
  build_fleet_areas(0);
  ASSERT_EQ(Fleet[0].Nof_Area, 2u);
  EXPECT_EQ(Fleet[0].Area_Flags[0], AREA_ALLIES | AREA_ENEMIES);
  EXPECT_EQ(Fleet[0].Area_Centre[0][0], 0);
  EXPECT_EQ(Fleet[0].Area_Flags[1], AREA_ENEMIES);
  EXPECT_EQ(Fleet[0].Area_Centre[1][0], 300000);
  EXPECT_EQ(Fleet[0].Area_Own_Units[0], 2u);
  EXPECT_EQ(Fleet[0].Area_Enemy_Units[0], 1u);
  EXPECT_EQ(Fleet[0].Area_Enemy_Centre[0][0], 40000);

  // Any resource object, even one switched off, seeds the first pass, and
  // then the clusters make no areas.
  const i32 source = add(ENERGY_SOURCE, 15, 900000);
  Object_Active[source] = 0;
  build_fleet_areas(0);
  ASSERT_EQ(Fleet[0].Nof_Area, 1u);
  EXPECT_EQ(Fleet[0].Area_Flags[0], AREA_RESOURCE);
  EXPECT_EQ(Fleet[0].Area_Centre[0][0], 900000);
}

TEST_F(Areas, InsideIsStrictlyBelowTheRadius) {
  struct Case {
    i32 gap;
    u32 areas;
  } cases[] = {{49999, 1}, {50000, 2}, {50001, 2}};
  for (const Case &c : cases) {
    wb_reset_world();
    add(ENERGY_SOURCE, 15, 0);
    add(ENERGY_SOURCE, 15, 0, 0, c.gap);
    build_fleet_areas(0);
    EXPECT_EQ(Fleet[0].Nof_Area, c.areas) << c.gap;
  }
}

TEST_F(Areas, At73AreasFurtherSeedsAreIgnored) {
  for (i32 k = 0; k < 80; ++k) add(ENERGY_SOURCE, 15, k * 100000);
  add(ENERGY_SOURCE, 15, 72 * 100000 + 10);   // still joins area 72
  build_fleet_areas(0);
  EXPECT_EQ(Fleet[0].Nof_Area, static_cast<u32>(NOF_AREAS));
  EXPECT_EQ(Fleet[0].Area_Centre[72][0], 72 * 100000);
}

TEST_F(Areas, NearCountsWhereAUnitGoesAndWhatItFights) {
  add(ENERGY_SOURCE, 15, 0);
  build_fleet_areas(0);
  const i32 far_away = fighter(0, 400000);
  EXPECT_EQ(object_near_area(far_away, 0, 0), 0);
  // Going to a point inside.
  Object_Strategy[far_away] = STRATEGY_GO_TO_POINT;
  Object_Destination[far_away][0] = 1000;
  EXPECT_EQ(object_near_area(far_away, 0, 0), 1);
  EXPECT_EQ(object_in_area(far_away, 0, 0), 0);
  // Fighting a target inside.
  const i32 fighting = fighter(0, 400000);
  const i32 target = fighter(1, 2000);
  Object_Target[fighting] = target;
  EXPECT_EQ(object_near_area(fighting, 0, 0), 1);
  // A target number outside the universe is no target.
  Object_Target[fighting] = static_cast<i32>(Nof_Universe_Object) + 5;
  EXPECT_EQ(object_near_area(fighting, 0, 0), 0);
  EXPECT_EQ(object_near_area(fighting, 0, 1), 0);   // no such area
}

TEST_F(Areas, CountsOwnUnitsByNearAndEnemiesByPosition) {
  add(ENERGY_SOURCE, 15, 0);
  build_fleet_areas(0);
  const i32 coming = fighter(0, 400000);
  Object_Strategy[coming] = STRATEGY_GO_TO_POINT;   // on its way in
  fighter(0, 1000);
  add(CANNON, 0, 2000);
  add(TELEPORTER, 0, 3000);        // not a ship or cannon
  const i32 enemy_coming = fighter(1, 400000);
  Object_Strategy[enemy_coming] = STRATEGY_GO_TO_POINT;   // counts only once it is there
  fighter(1, 10000, 0, 0);
  fighter(1, 20000, 0, 3000);
  add(TELEPORTER, 1, -30000);      // a root unit of the enemy
  count_area_units(0);
  EXPECT_EQ(Fleet[0].Area_Own_Units[0], 3u);
  EXPECT_EQ(Fleet[0].Area_Enemy_Units[0], 3u);
  EXPECT_EQ(Fleet[0].Area_Enemy_Centre[0][0], 0);
  EXPECT_EQ(Fleet[0].Area_Enemy_Centre[0][2], 1000);
}

// Over seeded worlds of areas that overlap, units on their way, units whose
// target stands in another area (or the same one), switched off units and
// two enemy fleets: each area's counts are those of object_near_area and
// object_in_area asked of every unit.
TEST_F(Areas, CountsAreThoseOfEveryUnitAskedOfEveryArea) {
  std::mt19937 rng(31);
  for (i32 world = 0; world < 8; ++world) {
    wb_reset_world();
    const i32 spread = world % 2 == 0 ? 300000 : 2000000;
    std::uniform_int_distribution<i32> pos(-spread, spread), pick(0, 9);
    // Spread most along one axis, a different one from world to world.
    const i32 wide = world % 3;
    auto place = [&](i32 *p) {
      for (i32 a = 0; a < 3; ++a) p[a] = pos(rng) / (a == wide ? 1 : 8);
    };
    i32 p[3];
    for (i32 k = 0; k < 40; ++k) {
      place(p);
      add(ENERGY_SOURCE, 15, p[0], p[1], p[2]);
    }
    std::vector<i32> units;
    for (i32 k = 0; k < 300; ++k) {
      const i32 kind = pick(rng);
      place(p);
      const i32 type = kind == 0 ? CANNON : kind == 1 ? TELEPORTER : FIGHTER;
      const i32 o = add(type, static_cast<u8>(pick(rng) % 3), p[0], p[1], p[2]);
      if (pick(rng) < 3) {
        Object_Strategy[o] = STRATEGY_GO_TO_POINT;
        place(Object_Destination[o]);
      }
      if (pick(rng) == 0) Object_Active[o] = 0;
      units.push_back(o);
    }
    for (i32 o : units)
      if (pick(rng) < 4) Object_Target[o] = units[static_cast<size_t>(pick(rng) * 29 + o) % units.size()];
    // A target at the unit's own place counts once.
    Object_Target[units[0]] = units[0];
    build_fleet_areas(0);
    ASSERT_GT(Fleet[0].Nof_Area, 8u);
    count_area_units(0);
    for (u32 a = 0; a < Fleet[0].Nof_Area; ++a) {
      u32 own = 0, enemies = 0;
      for (u32 o = First_System_Object; o < Nof_Universe_Object; ++o) {
        if (!Object_Active[o] || Object_Class[o] == 0) continue;
        const bool combat = Object_Class[o] == 6 || Object_Class[o] == 8;
        if (Object_Fleet_No[o] == 0 && combat) own += object_near_area(static_cast<i32>(o), 0, static_cast<i32>(a));
        if (Object_Fleet_No[o] != 0 && is_root_unit(static_cast<i32>(o)) && is_enemy(0, static_cast<i32>(o)))
          enemies += object_in_area(static_cast<i32>(o), 0, static_cast<i32>(a));
      }
      EXPECT_EQ(Fleet[0].Area_Own_Units[a], own) << world << " " << a;
      EXPECT_EQ(Fleet[0].Area_Enemy_Units[a], enemies) << world << " " << a;
    }
  }
}

TEST_F(Areas, EnemyCentreSumsDoNotOverflow) {
  const i32 x = 2000000000;
  add(ENERGY_SOURCE, 15, x);
  build_fleet_areas(0);
  fighter(1, x - 30000);
  fighter(1, x + 10000);
  fighter(1, x + 20000);
  count_area_units(0);
  ASSERT_EQ(Fleet[0].Area_Enemy_Units[0], 3u);
  EXPECT_EQ(Fleet[0].Area_Enemy_Centre[0][0], x);
}

TEST_F(Areas, TeleporterMarksOfOtherFleets) {
  Fleet[2].Active = 1;
  Fleet[0].Ally[2] = Fleet[2].Ally[0] = 1;
  add(AMMO_GATE, 15, 0);
  add(AMMO_GATE, 15, 300000);
  add(AMMO_GATE, 15, 600000);
  fighter(0, 900000);   // a plain object: no resource area
  build_all_fleet_areas();
  ASSERT_EQ(Fleet[0].Nof_Area, 3u);
  add(TELEPORTER, 0, 1000);        // own: marks nothing for fleet 0
  add(TELEPORTER, 2, 301000);      // allied
  const i32 enemy = add(TELEPORTER, 1, 0, 0, 800000);
  Object_Strategy[enemy] = STRATEGY_GO_TO_POINT;     // on its way to the third gate
  Object_Destination[enemy][0] = 600000;
  mark_area_teleporters();
  const u32 allied[3] = {0, 1, 0}, hostile[3] = {0, 0, 1};
  for (i32 a = 0; a < 3; ++a) {
    EXPECT_EQ(Fleet[0].Area_Allied_Teleporter[a], allied[a]) << a;
    EXPECT_EQ(Fleet[0].Area_Enemy_Teleporter[a], hostile[a]) << a;
  }
  // Fleet 1 sees fleet 0's and fleet 2's teleporters as enemies.
  EXPECT_EQ(Fleet[1].Area_Enemy_Teleporter[0], 1u);
  EXPECT_EQ(Fleet[1].Area_Enemy_Teleporter[1], 1u);
  EXPECT_EQ(Fleet[1].Area_Enemy_Teleporter[2], 0u);
}

TEST_F(Areas, DefendersNeeded) {
  const i32 expected[5] = {1, 3, 4, 6, 7};
  for (i32 e = 0; e < 5; ++e) EXPECT_EQ(defenders_needed(e), expected[e]) << e;
}

}  // namespace
