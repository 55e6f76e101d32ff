// Pick-ups and their bonuses, credits, and the teleporter's, jammer's and
// stealer's services to their fleets.
#include "game/bonuses.h"

#include <algorithm>
#include <cstdlib>

#include "core/fixed.h"
#include "game/effects.h"
#include "support/recorder.h"
#include "unit_world.h"

namespace {

class Bonuses : public Unit_World {
 protected:
  // Slot 9 of the effect arrays holds the pick-up's state. It starts as EFFECT_READY, in which
  // pick_up_bonus accepts it; a test that needs a pick-up that gives nothing overwrites that slot
  // afterwards.
  i32 pickup(i32 type, i32 fleet = 1) {
    i32 p = unit(fleet, 10, type);
    Object_Active[p] = 1;
    Effect_State[p][9] = EFFECT_READY;
    Effect_Charge[p][9] = 100;
    return p;
  }
};

TEST_F(Bonuses, EnergyBoostsArePaidForWithCredits) {
  // The expected credits fix a price per type: 20 for 42, 60 for 44 and 80 for 45. A boost fills
  // energy to 1000 and no further, so 800 gains just 200 and still pays the 60. Without unlimited
  // credits the balance stops at 0 (10 - 80 gives 0); with them it may go negative (10 - 80 =
  // -70).
  struct Case {
    const char *what;
    i32 type, energy, credits, unlimited;
    i32 energy_after, credits_after;
  } cases[] = {
      {"boost 3 gives what is missing", 44, 800, 1000, 0, 1000, 940},
      {"boost 1 costs 20", 42, 100, 1000, 0, 1000, 980},
      {"boost 4 with 10 credits left", 45, 0, 10, 0, 1000, 0},
      {"boost 4 on unlimited credits", 45, 0, 10, 1, 1000, -70},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The test runner calls SetUp once per test, not once per table row, so each case rebuilds the
    // world itself and starts from fresh units.
    SetUp();
    Pilot.Unlim = static_cast<u32>(c.unlimited);
    Fleet[1].Cdt_Left = c.credits;
    i32 u = unit(1);
    Object_Energy[u] = c.energy;
    apply_bonus(u, c.type);
    EXPECT_EQ(Object_Energy[u], c.energy_after);
    EXPECT_EQ(Fleet[1].Cdt_Left, c.credits_after);
  }
}

TEST_F(Bonuses, CreditsStayWithinTheirBounds) {
  // 600000 + 500000 would be 1100000, so the sum is cut to 999999. Unlimited credits lift the
  // floor of 0 but not this ceiling, which is why the same addition is repeated with Unlim set.
  Fleet[2].Cdt_Left = 600000;
  add_credits(2, 500000);
  EXPECT_EQ(Fleet[2].Cdt_Left, 999999);
  Pilot.Unlim = 1;
  add_credits(2, 500000);
  EXPECT_EQ(Fleet[2].Cdt_Left, 999999);
  // Five above the smallest i32, so taking 100 away has to saturate there; a plain subtraction
  // would wrap to a huge positive balance.
  Fleet[2].Cdt_Left = INT32_MIN + 5;
  add_credits(2, -100);
  EXPECT_EQ(Fleet[2].Cdt_Left, INT32_MIN);
  add_credits(16, 5);   // no such fleet
}

TEST_F(Bonuses, AmmunitionIsCappedAtTheSlotsMaximum) {
  // Slot 1 carries missile 1 (kind 3), slot 2 particle launchers (kind 1),
  // slot 3 lasers (kind 15).
  Unit_Definition.Weapon_Slot_Of_Kind[0][3] = 1;
  Unit_Definition.Weapon_Slot_Of_Kind[0][1] = 2;
  Unit_Definition.Weapon_Slot_Of_Kind[0][15] = 3;
  // All three slots share the cap of 45. Type 66 adds 10 to slot 1 and type 57 adds 20 to slot 2,
  // both well below it, while slot 3 starts at 40 and can take only 5 of what type 97 offers.
  for (i32 s = 1; s < 4; ++s) Unit_Definition.MaxAmmo[0][s] = 45;
  i32 u = unit(1);
  Object_Ammo[u][1] = Object_Ammo[u][2] = 0;
  Object_Ammo[u][3] = 40;
  apply_bonus(u, 66);
  apply_bonus(u, 57);
  apply_bonus(u, 97);
  EXPECT_EQ(Object_Ammo[u][1], 10);
  EXPECT_EQ(Object_Ammo[u][2], 20);
  EXPECT_EQ(Object_Ammo[u][3], 45);
  apply_bonus(u, 63);   // missile 0: no slot for it
  EXPECT_EQ(Object_Ammo[u][0], 0);
  Object_Unit_Type[u] = 200;   // a damaged unit type gets nothing
  apply_bonus(u, 66);
  EXPECT_EQ(Object_Ammo[u][1], 10);
  // The unit type is still 200 here, so the bonuses for light speed and battery must work without
  // a valid entry in the unit definitions, unlike ammunition.
  apply_bonus(u, 46);
  EXPECT_EQ(Object_Light_Speed[u], 100);
  apply_bonus(u, 47);
  EXPECT_EQ(Object_Battery[u], 1000);
  // Neither number is a bonus type. No expectation follows; the calls only have to return without
  // reading outside a table.
  apply_bonus(u, 500);
  apply_bonus(u, -1);
}

TEST_F(Bonuses, PickUpOnlyByARootUnitFromAReadyPickup) {
  Fleet[1].Race = 0;
  Fleet[2].Race = 3;   // the other side
  i32 u = unit(1);
  Object_Energy[u] = 500;
  i32 child = part(u, 21);
  // The box belongs to fleet 2, whose race differs from that of the collecting unit's fleet; the
  // other two use the default fleet 1.
  i32 boost = pickup(42), waiting = pickup(42), box = pickup(40, 2);
  Effect_State[waiting][9] = EFFECT_SWITCHING_OFF;
  pick_up_bonus(child, boost);
  EXPECT_EQ(Effect_State[boost][9], EFFECT_READY) << "a part collects nothing";
  pick_up_bonus(u, waiting);
  // Energy still at 500 shows that a pick-up in the middle of switching off gives nothing, even to
  // a root unit.
  EXPECT_EQ(Object_Energy[u], 500);
  pick_up_bonus(u, boost);
  EXPECT_EQ(Effect_State[boost][9], EFFECT_SWITCHING_ON_OWN) << "it dematerialises";
  EXPECT_EQ(Object_Energy[u], 1000);
  // Gives the unit a usable slot with room for 50, so that the zero ammunition expected below can
  // come only from the box being of the other side, not from a lack of space.
  Fleet[1].Weapon_Available[3] = 1;
  Unit_Definition.Weapon_Slot_Of_Kind[0][3] = 0;
  Unit_Definition.MaxAmmo[0][0] = 50;
  pick_up_bonus(u, box);
  EXPECT_EQ(Effect_State[box][9], EFFECT_SWITCHING_ON_OWN) << "gone";
  EXPECT_EQ(Object_Ammo[u][0], 0) << "but nothing for the other side";

  // Run by another machine: only a request for its control.
  i32 remote = pickup(43);
  Object_Player_No[remote] = 2;
  // The recorder must exist before the call it is to count.
  Service_Recorder rec;
  pick_up_bonus(u, remote);
  EXPECT_EQ(rec.count("prepare_request_to_control_object"), 1);
}

TEST_F(Bonuses, TeleporterFillsTheFleetsStores) {
  i32 t = unit(1, 0, 138);
  // One pool has plenty of room and the other only 100 left, so the same offer of 1000 is taken
  // whole by the first (2000) and cut at the capacity of 5000 by the second.
  Fleet[1].Storage[0] = 1000;
  Fleet[1].Storage[1] = 4900;
  Fleet[1].Weapon_Supply_Max[3] = 100;
  Fleet[1].Weapon_Supply[3] = 95;
  apply_bonus(t, 43);   // 2000: 1000 offered to each pool
  EXPECT_EQ(Fleet[1].Storage[0], 2000u);
  EXPECT_EQ(Fleet[1].Storage[1], 5000u);
  EXPECT_EQ(Object_Energy[t], 1000);
  // For a teleporter, missile ammunition goes to the fleet's supply rather than to a slot of its
  // own: 95 + 10 is cut to the maximum of 100.
  apply_bonus(t, 66);
  EXPECT_EQ(Fleet[1].Weapon_Supply[3], 100u);
}

TEST_F(Bonuses, StoredEnergyOverflowsIntoCredits) {
  // Both pools full: 2 % of two thirds of 3000, by the fixed-point product.
  store_mined_energy(1, 3000, 39);
  // 21474836 / 2^30 lies just under 0.02, so the product is a hair below 40 and the shift drops
  // the fraction: 39 credits, not 40.
  EXPECT_EQ(Fleet[1].Cdt_Left, static_cast<i32>((2000ll * 21474836) >> 30));
  EXPECT_EQ(Fleet[1].Cdt_Left, 39);
  // A damaged pool holding more than its capacity has no room.
  Fleet[1].Storage[0] = 9000;
  Fleet[1].Cdt_Left = 0;
  // Capacity less content would be 5000 - 9000, a negative room. The pool must keep its 9000
  // rather than be drawn down to the capacity.
  store_mined_energy(1, 100, 42);
  EXPECT_EQ(Fleet[1].Storage[0], 9000u);
  EXPECT_EQ(Fleet[1].Cdt_Left, 1);
}

TEST_F(Bonuses, TeleporterMinesRepairsAndResupplies) {
  i32 t = unit(1, 0, 138);
  Object_Active[t] = 1;
  i32 source = unit(5, 0, 39);
  Object_Active[source] = 1;
  Object_Energy[source] = 3000;
  Write_Position[source][0] = 49000;
  i32 hurt = unit(1), wounded = unit(1);
  Object_Active[hurt] = Object_Active[wounded] = 1;
  Object_Energy[hurt] = 900;
  Object_Energy[wounded] = 100;
  Fleet[1].Storage[0] = 5000;
  Fleet[1].Storage[1] = 5000;
  // Units are switched on first and listed afterwards. The list has to be rebuilt whenever
  // Object_Active changes, as is done again below once the source is switched off.
  list_active();
  Game_Time = 1000;
  // 1000 - 545 = 455 ticks is one short of the interval; a single tick later the 456 are reached
  // and the teleporter works.
  Object_Scan_Time[t] = 545;
  mine_energy_source(t);
  EXPECT_EQ(Fleet[1].Cdt_Left, 0) << "455 ticks are not enough";
  Game_Time = 1001;
  mine_energy_source(t);
  EXPECT_EQ(Fleet[1].Cdt_Left, 39);
  // need 1000 of 5000: each unit gets a fifth of its loss, at most 12.
  EXPECT_EQ(Object_Energy[hurt], 900 + 12);
  // The fleet lacks 100 + 900 = 1000 energy. A fifth of each loss would be 20 and 180, so both
  // units hit the limit of 12 and the pool pays 24.
  EXPECT_EQ(Object_Energy[wounded], 100 + 12);
  EXPECT_EQ(Fleet[1].Storage[0], 5000u - 24);

  // Little in store: the whole loss, still at most 12, until it is gone.
  Object_Active[source] = 0;
  list_active();
  // The losses are now 1 and 888 against a store of 20. The first unit takes 1, the second its
  // limit of 12, and 20 - 13 leaves 7.
  Fleet[1].Storage[0] = 20;
  Object_Energy[hurt] = 999;
  Game_Time += 456;
  mine_energy_source(t);
  EXPECT_EQ(Object_Energy[hurt], 1000);
  EXPECT_EQ(Object_Energy[wounded], 112 + 12);
  EXPECT_EQ(Fleet[1].Storage[0], 7u);
}

TEST_F(Bonuses, ResupplySharesTheSupplyButNeverFlares) {
  i32 t = unit(1, 0, 138);
  i32 a = unit(1);
  for (i32 o : {t, a}) Object_Active[o] = 1;
  // The slot table below is filled for unit type 0 only, so with type 5 the teleporter does not
  // compete with the other unit for the short supply.
  Object_Unit_Type[t] = 5;
  Unit_Definition.Weapon_Slot_Of_Kind[0][3] = 1;
  Unit_Definition.Weapon_Slot_Of_Kind[0][11] = 2;
  Unit_Definition.MaxAmmo[0][1] = 40;
  Unit_Definition.MaxAmmo[0][2] = 40;
  Fleet[1].Weapon_Available[3] = Fleet[1].Weapon_Available[11] = 1;
  Fleet[1].Weapon_Supply[3] = 10;
  // Kind 11 has a slot, room for 40, a plentiful supply and is available to the fleet. Its
  // ammunition staying at 0 therefore shows that the kind itself is left out.
  Fleet[1].Weapon_Supply[11] = 300;
  Fleet[1].Storage[0] = 0;
  list_active();
  Game_Time = 1000;
  mine_energy_source(t);
  EXPECT_EQ(Object_Ammo[a][1], 10) << "the whole supply, it is short";
  EXPECT_EQ(Fleet[1].Weapon_Supply[3], 0u);
  EXPECT_EQ(Object_Ammo[a][2], 0);
  EXPECT_EQ(Fleet[1].Weapon_Supply[11], 300u);
}

TEST_F(Bonuses, JammerAndStealer) {
  i32 jammer = unit(1, 0, 142);
  i32 near = unit(2, 0, 135), far = unit(2, 0, 135), own = unit(1, 0, 135);
  // The reach is an exclusive limit of 50000: 49999 is jammed and 50000 is not. The gate of the
  // jammer's own fleet stands within reach and is spared by its fleet alone.
  Write_Position[near][2] = 49999;
  Write_Position[far][2] = 50000;
  for (i32 o : {jammer, near, far, own}) Object_Active[o] = 1;
  list_active();
  Game_Time = 500;
  jam_enemy_gates(jammer);
  EXPECT_EQ(Object_Last_Generation_Time[near], 500);
  EXPECT_EQ(Object_Last_Generation_Time[far], 0);
  EXPECT_EQ(Object_Last_Generation_Time[own], 0);

  i32 stealer = unit(1, 0, 148);
  i32 poor = unit(2), rich = unit(2);
  Object_Energy[poor] = 25;
  Object_Energy[rich] = 400;
  for (i32 o : {stealer, poor, rich}) Object_Active[o] = 1;
  // Only 10 of room, so the 25 taken from the rich unit run over: 4990 + 25 is cut to 5000. The
  // stealer itself is already full.
  Fleet[1].Storage[0] = 4990;
  list_active();
  drain_enemy_energy(stealer);
  EXPECT_EQ(Object_Energy[poor], 25) << "exactly 25 is not drained";
  EXPECT_EQ(Object_Energy[rich], 375);
  EXPECT_EQ(Object_Energy[stealer], 1000);
  EXPECT_EQ(Fleet[1].Storage[0], 5000u) << "all 25 offered, cut to the capacity";
  Object_Energy[stealer] = 990;
  // After 92 ticks the stealer may drain again. It keeps the 10 it lacks and takes another 25 from
  // the rich unit.
  Game_Time += 92;
  drain_enemy_energy(stealer);
  EXPECT_EQ(Object_Energy[stealer], 1000);
  EXPECT_EQ(Object_Energy[rich], 350);
}

TEST_F(Bonuses, RespawnAtAUnitGateOfTheOwnFleet) {
  i32 other = unit(2, 0, 135), g1 = unit(1, 0, 135), g2 = unit(1, 0, 135);
  // Each gate gets its own x, so the unit's x afterwards tells which gate it came out of.
  Write_Position[other][0] = 1;
  Write_Position[g1][0] = 100;
  Write_Position[g2][0] = 200;
  i32 u = unit(1);
  // No draw stops the walk: the last gate met.
  script_random_values({0, 0});
  respawn_at_unit_gate(u);
  EXPECT_EQ(Last_Unit_Gate, g2);
  EXPECT_EQ(Object_Position[u][0], 200);
  // The next walk starts after it and wraps to the first.
  script_random_values({3});
  respawn_at_unit_gate(u);
  EXPECT_EQ(Last_Unit_Gate, g1);
  EXPECT_EQ(Object_Position[u][0], 100);
  // The previous position has to move along with the unit, or the jump would look like one
  // enormous step of motion.
  EXPECT_EQ(Object_Previous_Position[u][0], 100);
  // No gate of its fleet: a free spot one step of the walk from the origin,
  // on its horizontal plane.
  Object_Fleet_No[u] = 7;
  respawn_at_unit_gate(u);
  const i32 *p = Object_Position[u];
  EXPECT_EQ(p[1], 0);
  // The longer of the two horizontal coordinates is exactly 1000 and the shorter lies between 500
  // and 1000, whichever axis and sign the search picks.
  EXPECT_EQ(std::max(std::abs(p[0]), std::abs(p[2])), 1000);
  EXPECT_LE(std::min(std::abs(p[0]), std::abs(p[2])), 1000);
  EXPECT_GE(std::min(std::abs(p[0]), std::abs(p[2])), 500);
  for (i32 a = 0; a < 3; ++a) EXPECT_EQ(Object_Previous_Position[u][a], p[a]);
}

}  // namespace
