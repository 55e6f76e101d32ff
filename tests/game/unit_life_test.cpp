// Units entering play with their fleet's upgrades and leaving it with the
// fleet's counts, the targets aimed at them and the player's view kept right.
#include "game/unit_life.h"

#include "core/angles.h"
#include "game/effects.h"
#include "support/recorder.h"
#include "unit_world.h"
#include "world/neighbours.h"
#include "world/strategies.h"

namespace {

// Adds nothing to the shared world. Tests that loop over a table call SetUp again for each row, so
// energies, counts and upgrades of one row do not reach the next.
class UnitLife : public Unit_World {};

TEST_F(UnitLife, UpgradesRaiseTheirValuesOnce) {
  // The unit starts with an energy of 800 and a turn of 95. 25 % more energy gives 1000; 15 % more
  // turn is 109.25, cut to 109. Upgrade 15 raises energy for type 138 alone.
  struct Case {
    const char *what;
    i32 upgrade, level, percent, type;
    i32 max_energy, turn;   // expected after the upgrade
  } cases[] = {
      {"no upgrade reached", 3, 0, 0, 16, 800, 95},
      {"energy +25 %", 3, 1, 25, 16, 1000, 95},
      {"turn +15 % truncated", 9, 2, 15, 16, 800, 109},
      {"teleporter energy on a teleporter", 15, 1, 25, 138, 1000, 95},
      {"teleporter energy elsewhere", 15, 1, 25, 16, 800, 95},
      {"upgrade 7 raises nothing", 7, 1, 50, 16, 800, 95},
      {"a level past the table is held", 3, 12, 0, 16, 1000, 95},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    i32 o = unit(1, 0, c.type);
    Object_Max_Energy[o] = 800;
    Object_Max_Turn_Angle[o] = 95;
    Upgrade_Definition.Upgrade_Prereq[c.upgrade] = 1;
    Upgrade_Definition.Upgrade_Ameliora[c.upgrade][c.level > 7 ? 7 : c.level] = static_cast<u32>(c.percent);
    // The percentages end at column 7, so level 12 must read that column. The line above has just
    // written 0 there, and this replaces it with the 25 that the expected 1000 needs.
    if (c.level > 7) Upgrade_Definition.Upgrade_Ameliora[c.upgrade][7] = 25;
    Fleet[1].Upgrade_Done[c.upgrade][0] = static_cast<u32>(c.level);
    upgrade_unit(o);
    EXPECT_EQ(Object_Max_Energy[o], c.max_energy);
    EXPECT_EQ(Object_Max_Turn_Angle[o], c.turn);
  }
}

TEST_F(UnitLife, WeaponUpgradesPickTheLevelAndRaiseIt) {
  i32 o = unit(1);
  // Level l gets a range of 1000, 2000 or 3000, a speed of 100, 200 or 300 and a delay of 10, 20
  // or 30, so a result tells which level was read.
  for (i32 l = 0; l < 3; ++l) {
    Unit_Definition.Weapon_Range[0][1][l] = 1000 * (l + 1);
    Unit_Definition.Weapon_Speed[0][1][l] = static_cast<i16>(100 * (l + 1));
    Unit_Definition.Weapon_Delay[0][1][l] = 10 * (l + 1);
  }
  Upgrade_Definition.Upgrade_Prereq[2] = Upgrade_Definition.Upgrade_Prereq[10] = 1;
  Upgrade_Definition.Upgrade_Ameliora[2][1] = 10;
  Upgrade_Definition.Upgrade_Ameliora[10][2] = 50;
  Fleet[1].Upgrade_Done[2][0] = 1;
  Fleet[1].Upgrade_Done[10][0] = 2;
  upgrade_unit(o);
  EXPECT_EQ(Object_Weapon_Range[o][1], 2200);   // level 1's 2000, +10 %
  EXPECT_EQ(Object_Weapon_Speed[o][1], 450);    // level 2's 300, +50 %
  // The delay follows the same upgrade as the speed: level 2's 30, raised by 50 % to 45.
  EXPECT_EQ(Object_Weapon_Delay[o][1], 45);

  // A level beyond the three of the weapon tables takes the top one.
  Fleet[1].Upgrade_Done[2][0] = 9;
  Upgrade_Definition.Upgrade_Ameliora[2][7] = 0;
  upgrade_unit(o);
  EXPECT_EQ(Object_Weapon_Range[o][1], 3000);
}

TEST_F(UnitLife, ActivationAtTheGate) {
  Fleet[1].Gate_Position[0] = 5000;
  Fleet[1].Gate_Position[2] = -7000;
  // The fleet's defaults are kept by slot, and the unit below is made in slot 3. Its default
  // weapon slot 2 then leads through the unit tables to weapon 7 and 12 rounds.
  Fleet[1].Default_Weapon[3] = 2;
  Fleet[1].Default_Combat_Mode[3] = 3;
  Fleet[1].Default_Acceptable_Damage[3] = 40;
  Unit_Definition.Weapon_List[0][2] = 7;
  Unit_Definition.MaxAmmo[0][2] = 12;
  i32 o = unit(1, 3);
  i32 shield = part(o, 29);
  i32 turret = part(o, 21);
  i32 hunter = unit(2);
  Object_Active[hunter] = 1;
  // The hunter already aims at this number before the unit enters play. That old target must not
  // carry over to the newcomer.
  Object_Target[hunter] = o;
  // Energy and speed are spoiled first, so the full 1000 and the 0 below can only come from the
  // activation.
  Object_Energy[o] = 300;
  Object_Speed[o] = 99;

  activate_unit(o);
  EXPECT_EQ(Object_Active[o], 1);
  EXPECT_EQ(Object_Active[turret], 1);
  EXPECT_EQ(Object_Active[shield], 0) << "the effect slot switches the shield";
  EXPECT_EQ(Object_Target[hunter], 0);
  EXPECT_EQ(Object_Energy[o], 1000);
  EXPECT_EQ(Object_Speed[o], 0);
  EXPECT_EQ(Object_Position[o][0], 5000);
  EXPECT_EQ(Object_Position[o][2], -7000);
  // The previous position has to move along with the position. Lead aiming takes the difference of
  // the two as the last step, and a leftover would look like a jump of thousands of units.
  EXPECT_EQ(Object_Previous_Position[o][2], -7000);
  EXPECT_EQ(Object_Strategy[o], STRATEGY_GO_TO_POINT);
  // One unit short of the heading to the spot, through the wrap.
  EXPECT_EQ(Object_Pitch[o], add_angles(Object_Desired_Pitch[o], ANGLE_TURN - 1));
  EXPECT_EQ(Object_Yaw[o], add_angles(Object_Desired_Yaw[o], ANGLE_TURN - 1));
  // Adding a turn less one is how 1 is subtracted without going negative: a desired yaw of 0 must
  // give 16383, not -1.
  EXPECT_GE(Object_Yaw[o], 0);
  EXPECT_EQ(Object_Weapon_Slot[o], 2);
  EXPECT_EQ(Object_Weapon[o], 7);
  EXPECT_EQ(Object_Ammo[o][2], 12);
  EXPECT_EQ(Object_Combat_Mode[o], 3);
  EXPECT_EQ(Object_Acceptable_Damage[o], 40);
  EXPECT_EQ(Object_Task[o], 16);
  // The turret is a part: fixed settings, and it is not counted.
  EXPECT_EQ(Object_Combat_Mode[turret], 1);
  EXPECT_EQ(Object_Acceptable_Damage[turret], 100);
  EXPECT_EQ(Fleet[1].Units_By_Slot[3], 1u);
  EXPECT_EQ(Fleet[1].Units_By_Class[6], 1u);
  EXPECT_EQ(Fleet[1].Units_By_Type[16], 1u);
  EXPECT_EQ(Fleet[1].Nof_Units, 1u) << "recounted once it is on";
}

TEST_F(UnitLife, ActivationInARaceAndInGameStyleThree) {
  Mission[0].Type = 1;
  i32 racer = unit(1);
  i32 aim = unit(2);
  Write_Rayon[racer] = 300;
  Write_Position[racer][1] = 1000;
  Object_Target[racer] = aim;
  activate_unit(racer);
  // A racer stays at its own place and is lifted by twice its radius: 1000 + 2 * 300.
  EXPECT_EQ(Object_Position[racer][1], 1600);
  EXPECT_EQ(Object_Previous_Position[racer][1], 1600);
  EXPECT_EQ(Object_Target[racer], aim) << "racers keep their targets";

  Mission[0].Type = 0;
  Pilot.Game_Style = 3;
  // The other fleet's gate has the lowest number and must use up no random value. If it took the
  // 0, the 3 would fall to g1 and the unit would appear at 4000.
  i32 foreign = unit(2, 0, 135);
  i32 g1 = unit(1, 0, 135);
  i32 g2 = unit(1, 0, 135);
  Write_Position[foreign][0] = 111;
  Write_Position[g1][0] = 4000;
  Write_Position[g2][0] = 8000;
  i32 o = unit(1);
  script_random_values({0, 3});   // pass the first gate, stop at the second
  activate_unit(o);
  EXPECT_EQ(Last_Unit_Gate, g2);
  EXPECT_EQ(Object_Position[o][0], 8000);
  EXPECT_EQ(Object_Previous_Position[o][0], 8000);
}

TEST_F(UnitLife, RemovalCountsAndTargets) {
  i32 o = unit(1, 4);
  activate_unit(o);
  // Three hunters aim at the unit, but the removal clears the target of just the one that is both
  // active and run by this machine.
  i32 local = unit(2), remote = unit(2), idle = unit(2);
  Object_Player_No[remote] = 1;
  for (i32 p : {local, remote, idle}) {
    Object_Target[p] = o;
    Object_Active[p] = 1;
  }
  Object_Active[idle] = 0;
  i32 killer = unit(2);
  // The last shooter is the one credited with the kill, so it has to be known before the removal.
  Object_Shooter[o] = static_cast<i16>(killer);
  Service_Recorder rec;
  remove_unit(o);
  EXPECT_EQ(Object_Active[o], 0);
  EXPECT_EQ(Object_Energy[o], 0);
  EXPECT_EQ(Fleet[1].Units_By_Slot[4], 0u);
  EXPECT_EQ(Fleet[1].Units_By_Class[6], 0u);
  EXPECT_EQ(Object_Target[local], 0);
  EXPECT_EQ(Object_Target[remote], o) << "another machine clears its own";
  EXPECT_EQ(Object_Target[idle], o);
  ASSERT_EQ(rec.count("record_kill"), 1);
  EXPECT_EQ(rec.calls_of("record_kill")[0].args, (std::vector<i32>{killer, o}));

  // Removed again, never counted below 0.
  remove_unit(o);
  EXPECT_EQ(Fleet[1].Units_By_Slot[4], 0u);
  EXPECT_EQ(Fleet[1].Units_By_Type[16], 0u);
  // Outside the universe: refused.
  remove_unit(MAX_OBJECTS + 3);
  remove_unit(1);
}

TEST_F(UnitLife, LastTeleporterEmptiesTheStores) {
  for (i32 fleet : {0, 1}) {
    SCOPED_TRACE(fleet);
    SetUp();
    // Both teleporters share a slot, and the stores depend on the last one in it. The first loss
    // must leave the 5000 untouched.
    i32 a = unit(fleet, 2, 138), b = unit(fleet, 2, 138);
    activate_unit(a);
    activate_unit(b);
    Service_Recorder rec;
    remove_unit(a);
    EXPECT_EQ(Fleet[fleet].Storage[0], 5000u) << "one teleporter of the slot is left";
    remove_unit(b);
    EXPECT_EQ(Fleet[fleet].Storage[0], 0u);
    EXPECT_EQ(Fleet[fleet].Storage[1], 0u);
    // The contents are lost but the capacity stays.
    EXPECT_EQ(Fleet[fleet].Storage_Capacity[0], 5000u);
    EXPECT_EQ(Fleet[fleet].Weapon_Supply[3], 0u);
    auto sounds = rec.calls_of("play_named_sound");
    // The loop covers the player's fleet and another one: both lose their stores, but the warning
    // sounds for the player's fleet alone.
    if (static_cast<u32>(fleet) == Player_Fleet) {
      ASSERT_EQ(sounds.size(), 1u);
      EXPECT_EQ(sounds[0].text, "LOWENER2");
      EXPECT_EQ(sounds[0].args, (std::vector<i32>{2000, 127}));
    } else {
      EXPECT_TRUE(sounds.empty());
    }
  }
}

TEST_F(UnitLife, ThePlayersShipLost) {
  // In player_after, -1 means that Player_Object still names the lost ship; in distance, -1 means
  // the distance is not checked.
  struct Case {
    const char *what;
    i32 mission_type;
    i32 view, player_after, distance;
  } cases[] = {
      {"battle: map view, no ship", 0, 10, 0, -1},
      {"race: chase view at 5", 1, 8, -1, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Mission[0].Type = static_cast<u32>(c.mission_type);
    // Starts away from the expected 5, so the race case shows that the removal sets the distance.
    View_Distance = 20;
    i32 ship = unit(0);
    activate_unit(ship);
    Player_Object = static_cast<u32>(ship);
    Service_Recorder rec;
    remove_unit(ship);
    EXPECT_EQ(Current_View, c.view);
    EXPECT_EQ(static_cast<i32>(Player_Object), c.player_after < 0 ? ship : c.player_after);
    if (c.distance > 0) {
      EXPECT_EQ(View_Distance, c.distance);
    }
    EXPECT_EQ(Redraw_All, 1u);
    EXPECT_EQ(rec.count("screen_message"), 1);
  }
}

// The removed station damages what stands around it. Each object placed here checks one rule:
// distance, team order, type, or the machine that runs it. An energy of 20000 lets them all
// survive, so the loss can be read off exactly.
TEST_F(UnitLife, BaseBlast) {
  i32 station = unit(1, 0, 32);
  Write_Rayon[station] = 1000;
  // Places an active fleet 2 object at x, which serves as its distance from the station.
  auto at = [&](i32 type, i32 x) {
    i32 p = unit(2, 0, type);
    Object_Active[p] = 1;
    Write_Position[p][0] = x;
    Object_Max_Energy[p] = Object_Energy[p] = 20000;
    return p;
  };
  i32 near = at(16, 1400), far = at(16, 1600), ordered = at(16, 1400);
  Object_Team_Ordered[ordered] = 1;
  // Cannons are reached further out than ships: 2400 still hits, where a ship at 1600 is already
  // clear. The type 15 object is unharmed although it is almost at the centre.
  i32 cannon_in = at(21, 2400), cannon_out = at(21, 2600), base = at(15, 100);
  i32 remote = at(16, 100);
  Object_Player_No[remote] = 3;
  Object_Shooter[near] = 9;
  activate_unit(station);
  remove_unit(station);
  EXPECT_EQ(Object_Energy[near], 10000);
  // The blast clears the earlier shooter, so a later loss is not credited to it.
  EXPECT_EQ(Object_Shooter[near], 0);
  EXPECT_EQ(Object_Energy[far], 20000);
  // At the same 1400 a team-ordered unit loses 4000 instead of 10000.
  EXPECT_EQ(Object_Energy[ordered], 16000);
  EXPECT_EQ(Object_Energy[cannon_in], 20000 - 16383);
  EXPECT_EQ(Object_Energy[cannon_out], 20000);
  EXPECT_EQ(Object_Energy[base], 20000);
  // At a distance of 100 it would be hit hard, but its energy is left to the machine that runs it.
  EXPECT_EQ(Object_Energy[remote], 20000);
}

TEST_F(UnitLife, LossAlertOnlyOutOfSight) {
  i32 ship = unit(0);
  Player_Object = static_cast<u32>(ship);
  i32 seen = unit(0), unseen = unit(0), enemy = unit(3);
  // A screen size of 1 still counts as out of sight.
  Object_Screen_Size[unseen] = 1;
  Object_Screen_Size[enemy] = 0;
  reset_attack_zones();
  Service_Recorder rec;
  // Voice messages can be of several kinds, so the ones whose first argument is 3 are counted. The
  // recorder keeps earlier calls, which makes the count a running total over the three removals.
  auto loss_alerts = [&rec] {
    int n = 0;
    for (const Recorded_Call &c : rec.calls_of("play_voice_message")) n += c.args[0] == 3;
    return n;
  };
  remove_unit(seen);
  EXPECT_EQ(loss_alerts(), 0);
  remove_unit(enemy);
  EXPECT_EQ(loss_alerts(), 0);
  remove_unit(unseen);
  EXPECT_EQ(loss_alerts(), 1);
}

TEST_F(UnitLife, DestroyedLocalUnitsLeaveWithAnExplosion) {
  // Four units separate the conditions: dead has no energy left, alive has, remote is below 0 but
  // run by another machine, and off has no energy but was never activated.
  i32 dead = unit(1), alive = unit(1), remote = unit(1), off = unit(1);
  for (i32 o : {dead, alive, remote}) activate_unit(o);
  Object_Energy[dead] = 0;
  Object_Energy[off] = 0;
  Object_Player_No[remote] = 1;
  Object_Energy[remote] = -5;
  Write_Position[dead][0] = 7000;
  Write_Position[dead][2] = -3000;
  // The first four entries of the pool hold the looks and are not used themselves, so index 4 is
  // the first sprite that can go off.
  const std::vector<i32> sprites = explosion_pool(8);
  Service_Recorder rec;
  remove_destroyed_local_units();
  EXPECT_EQ(Object_Active[dead], 0);
  EXPECT_EQ(Object_Active[alive], 1);
  EXPECT_EQ(Object_Active[remote], 1);
  ASSERT_FALSE(rec.calls().empty());
  // The removal event is queued ahead of every other recorded service, and just once: neither the
  // remote unit nor the inactive one adds another.
  EXPECT_EQ(rec.calls()[0].service, "queue_unit_removed_event");
  EXPECT_EQ(rec.count("queue_unit_removed_event"), 1);
  // It explodes where it was: the first free sprite goes off at its place.
  for (i32 k = 0; k < 4; ++k) EXPECT_EQ(Object_Active[sprites[k]], 0) << "the looks stay off";
  ASSERT_EQ(Object_Active[sprites[4]], 1);
  EXPECT_EQ(Object_Position[sprites[4]][0], 7000);
  EXPECT_EQ(Object_Position[sprites[4]][2], -3000);
}

}  // namespace
