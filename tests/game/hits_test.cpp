// Weapon hits, energy changes, the reaction to a hit and the range helpers.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/hits.h"
#include "world/effect_slots.h"
#include "world/strategies.h"

namespace {

using HitsTest = CombatTest;

// The gap is the distance less both radii, held at 0: with radii of 100 and 50, a distance of 1149
// leaves 999, and 100 would give -50 but counts as 0.
TEST_F(HitsTest, GapAndRange) {
  i32 a = add(16), b = add(16);
  Write_Rayon[a] = 100;
  Write_Rayon[b] = 50;
  Object_Range[a] = 1000;
  struct {
    i32 distance, gap, in_range;
  } cases[] = {
      {1150, 1000, 0},   // the gap must be below the range
      {1149, 999, 1},
      {100, 0, 1},       // overlapping objects have no gap
      {0, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.distance);
    Write_Position[b][0] = c.distance;   // on one axis the approximate length is exact
    EXPECT_EQ(unit_gap(a, b), c.gap);
    // The gap must not depend on which unit is named first, while the range check reads the range
    // of its first argument.
    EXPECT_EQ(unit_gap(b, a), c.gap);
    EXPECT_EQ(target_in_range(a, b), c.in_range);
  }
  EXPECT_EQ(range_with_margin(a), 3000);
  // The largest i32 leaves no room for a margin, so the result has to stay at that value instead
  // of wrapping to a negative range.
  Object_Range[a] = 0x7fffffff;
  EXPECT_EQ(range_with_margin(a), 0x7fffffff);
  // An index on either side of the object table, as attacker or as target, counts as out of range.
  EXPECT_EQ(target_in_range(-1, b), 0);
  EXPECT_EQ(target_in_range(a, MAX_OBJECTS), 0);
}

// Effect slot states: 5, 6 and 7 are engaged, 4 (switching on) is not.
TEST_F(HitsTest, FieldEffectsShiftTheAmountInOrder) {
  // Each slot pair is an effect slot and its state. The reductions are arithmetic right shifts,
  // which round towards minus infinity: -100 >> 3 is -13 but 100 >> 3 is 12, and -1 stays -1
  // however far it is shifted. With booster and force field, -13 >> 1 gives -7.
  struct {
    const char *what;
    std::initializer_list<std::pair<i32, u8>> slots;
    u8 klass;
    i32 amount, change;
  } cases[] = {
      {"plain damage", {}, 6, -100, -100},
      {"shield booster takes the floor", {{4, 6}}, 6, -100, -13},
      {"booster then force field", {{4, 5}, {5, 7}}, 6, -100, -7},
      {"electric field doubles", {{7, 6}}, 6, -100, -200},
      {"a point of damage stays a point", {{4, 6}}, 6, -1, -1},
      {"a repair is shifted too", {{4, 6}}, 6, 100, 12},
      {"slot 2 quarters", {{2, 6}}, 6, -100, -25},
      {"weapon objects take a quarter", {}, 9, -100, -25},
      {"a slot switching on does nothing yet", {{4, 4}}, 6, -100, -100},
      {"dimensional shift: no change", {{3, 6}}, 6, -100, 0},
      {"dimensional shift: no repair either", {{3, 7}}, 6, 100, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets a reset world and a new unit with 1000 energy, so no change in the table
    // reaches 0 or the maximum of 2000 and the clamp cannot hide a wrong shift.
    wb_reset_world();
    i32 o = add(16);
    Object_Class[o] = c.klass;
    for (auto [slot, state] : c.slots) Effect_State[o][slot] = state;
    change_energy(o, c.amount);
    EXPECT_EQ(Object_Energy[o], 1000 + c.change);
  }
}

// The same object goes through all steps, so each one starts from the energy the last one left:
// 1000, 0, 2000, 0, 2000.
TEST_F(HitsTest, EnergyStaysWithinItsRange) {
  i32 o = add(16);
  change_energy(o, -5000);
  EXPECT_EQ(Object_Energy[o], 0);
  change_energy(o, 0x7fffffff);
  EXPECT_EQ(Object_Energy[o], 2000);
  change_energy(o, INT32_MIN);   // no overflow on the way
  EXPECT_EQ(Object_Energy[o], 0);
  // Slot 7 doubles the amount, and twice 0x7fffffff does not fit in an i32, so the doubling itself
  // must be kept from wrapping before the result is clamped to 2000.
  Effect_State[o][7] = EFFECT_ENGAGED_BOTH;        // doubled: still no overflow
  change_energy(o, 0x7fffffff);
  EXPECT_EQ(Object_Energy[o], 2000);
  // With a maximum of 0 the upper limit wins over the repair, and the 2000 energy still held drops
  // to 0 as well.
  Object_Max_Energy[o] = 0;
  change_energy(o, 50);
  EXPECT_EQ(Object_Energy[o], 0);
}

TEST_F(HitsTest, OnlyThisMachinesObjectsChange) {
  i32 o = add(16);
  // A player number other than this machine's marks the object as run elsewhere: its energy is
  // neither changed here nor reported.
  Object_Player_No[o] = 1;
  Service_Recorder rec;
  change_energy(o, -100);
  EXPECT_EQ(Object_Energy[o], 1000);
  EXPECT_EQ(rec.count("queue_energy_event"), 0);
  // An object that never turns tells the other machines.
  Object_Player_No[o] = 0;
  // A turn angle of 0 is what marks an object that never turns. Exactly one event goes out for the
  // change, with the object's index as its first argument.
  Object_Max_Turn_Angle[o] = 0;
  change_energy(o, -100);
  ASSERT_EQ(rec.count("queue_energy_event"), 1);
  EXPECT_EQ(rec.calls_of("queue_energy_event")[0].args[0], o);
}

// The invulnerable player's energy is not just left alone: damage of 100 at 1000 energy fills it
// to the maximum of 2000. In a network game the flag has no effect and the same damage leaves
// 1900.
TEST_F(HitsTest, AnInvulnerablePlayerStaysFullInSinglePlayerGamesOnly) {
  i32 o = add(16);
  Player_Object = (u32)o;
  Pilot_Invulnerable = 1;
  change_energy(o, -100);
  EXPECT_EQ(Object_Energy[o], 2000);
  Network_Mode = 1;
  change_energy(o, -100);
  EXPECT_EQ(Object_Energy[o], 1900);
}

// A gate's own energy stays at 1000 and the fleet pays a quarter of the amount, rounded away from
// zero for damage: -10 >> 2 is -3, so 100 credits become 97. The charge is at least one credit,
// even for a positive amount, and the credits stop at 0.
TEST_F(HitsTest, GatesChargeTheirFleet) {
  struct {
    i32 amount, credits_after;
  } cases[] = {{-10, 97}, {-5, 98}, {-4, 99}, {-3, 99}, {50, 99}, {-1000, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.amount);
    wb_reset_world();
    i32 gate = add(135, 2);
    // The charge is tied to the gate's class, so the test first makes sure that type 135 still has
    // class 3 in the type table.
    ASSERT_EQ(Object_Class[gate], 3);
    Fleet[2].Cdt_Left = 100;
    change_energy(gate, c.amount);
    EXPECT_EQ(Object_Energy[gate], 1000);
    EXPECT_EQ(Fleet[2].Cdt_Left, c.credits_after);
  }
  // With unlimited credits the debt stays.
  i32 gate = add(135, 2);
  Fleet[2].Cdt_Left = 1;
  Pilot_Unlim = 1;
  // -12 >> 2 is -3, which takes 1 credit to -2. Without Pilot_Unlim the same charge would stop at
  // 0, as the -1000 row shows.
  change_energy(gate, -12);
  EXPECT_EQ(Fleet[2].Cdt_Left, -2);
  // A gate of a fleet outside the table charges nobody.
  Object_Fleet_No[gate] = 16;
  change_energy(gate, -12);
  EXPECT_EQ(Object_Energy[gate], 1000);
}

// While an active module or cannon base of the same fleet remains, damage to the station is
// dropped entirely rather than reduced. The protectors are switched off one at a time to show that
// either kind is enough.
TEST_F(HitsTest, AStationStandsWhileItsModulesAndBasesDo) {
  First_System_Object = 2;
  i32 station = add(32, 1);
  i32 module = add(33, 1);
  i32 base = add(15, 1);
  add(33, 2);   // another fleet's module protects nothing of fleet 1
  change_energy(station, -100);
  EXPECT_EQ(Object_Energy[station], 1000);
  Object_Active[module] = 0;
  change_energy(station, -100);
  EXPECT_EQ(Object_Energy[station], 1000);   // the cannon base still stands
  Object_Active[base] = 0;
  // Only the other fleet's module is still active now, so this damage goes through in full.
  change_energy(station, -100);
  EXPECT_EQ(Object_Energy[station], 900);
}

TEST_F(HitsTest, AHitShakesByTheStrikersType) {
  struct {
    i32 striker_type, radius;
    bool shaken;
    i32 angle, spin;   // amplitudes asked of the random draws
  } cases[] = {
      {55, 400, true, 136, 227},     // an ordinary shot
      {156, 400, true, 682, 1365},   // a shock wave shakes hard
      {156, 1000, true, 341, 682},   // half for a radius of 1000
      {112, 400, false, 0, 0},       // a beam does not shake
      {158, 400, false, 0, 0},       // nor a force field
      {55, 2001, false, 0, 0},       // too big to be shaken
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.striker_type << " radius " << c.radius);
    wb_reset_world();
    i32 target = add(16, 1, 0, 0, c.radius);
    i32 striker = add(c.striker_type, 0);
    Object_Energy[striker] = 10;
    Object_Transformed[target] = 1;
    // Clearing the script just before the hit also starts the list of asked ranges afresh, so that
    // index 0 below is the first draw of this hit.
    clear_random_script();
    weapon_hit(0, target, striker);
    // The striker's energy is the damage: 10 taken from 1000 leaves 990, whether or not the target
    // is shaken.
    EXPECT_EQ(Object_Energy[target], 990);
    EXPECT_EQ(Object_Shooter[target], 0);
    // A shake clears the transformed flag that was set to 1 above; a hit without a shake leaves
    // it, so the flag shows the outcome independently of the draws.
    EXPECT_EQ(Object_Transformed[target], c.shaken ? 0 : 1);
    const auto &asked = random_ranges_asked();
    if (c.shaken) {
      // Three angle draws, then three spin draws.
      ASSERT_GE(asked.size(), 6u);
      for (i32 k = 0; k < 3; k++) EXPECT_EQ(asked[k], std::make_pair(-c.angle, c.angle)) << k;
      for (i32 k = 3; k < 6; k++) EXPECT_EQ(asked[k], std::make_pair(-c.spin, c.spin)) << k;
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
}

TEST_F(HitsTest, ATypeThatTakesNoDamageIgnoresHits) {
  i32 planet = add(6, 1);
  i32 shot = add(55);
  // The shot is passed as attacker too, so a recorded hit would leave its index in Object_Shooter.
  // The 0 shows that the hit is dropped before anything is stored.
  weapon_hit(shot, planet, shot);
  EXPECT_EQ(Object_Energy[planet], 1000);
  EXPECT_EQ(Object_Shooter[planet], 0);
}

TEST_F(HitsTest, HitsByAnotherMachinesShotSoundAtTheTarget) {
  i32 shooter = add(16, 1);
  // Only the shooter is marked as another machine's. The target stays local, so its shake still
  // uses the first six draws.
  Object_Player_No[shooter] = 1;
  i32 target = add(16, 0, 0, 0, 100);
  Write_Position[target][0] = 1000;
  i32 shot = add(55, 1);
  Object_Energy[shot] = 10;
  Service_Recorder rec;
  clear_random_script();
  weapon_hit(shooter, target, shot);
  const auto &asked = random_ranges_asked();
  // After the shake (6 draws): twice a random offset of up to the radius per
  // axis, then the hit sound's slot and frequency.
  ASSERT_GE(asked.size(), 9u);
  for (i32 k = 6; k < 9; k++) EXPECT_EQ(asked[k], std::make_pair(-100, 100));
  ASSERT_EQ(rec.count("play_sound"), 1);
  auto call = rec.calls_of("play_sound")[0];
  EXPECT_GE(call.args[0], Hit_Sound_First);
  EXPECT_LE(call.args[0], Hit_Sound_First + 11);
  EXPECT_GE(call.args[1], 2000);
  EXPECT_LE(call.args[1], 2300);
  // Our own shot is heard through its explosion instead.
  rec.clear();
  // Who owns the shooter decides whether the hit sound plays; target and shot are the same as
  // before.
  Object_Player_No[shooter] = 0;
  weapon_hit(shooter, target, shot);
  EXPECT_EQ(rec.count("play_sound"), 0);
}

// Three hits of 200 take the player's energy from 600 to 400, 200 and 0, so it is low after each
// one and only the time since the last warning decides. Exactly 910 ticks is still too soon; 911
// is enough.
TEST_F(HitsTest, LowEnergyWarningOncePer910Ticks) {
  i32 player = add(16);
  Player_Object = (u32)player;
  Object_Energy[player] = 600;   // 30 percent
  i32 shot = add(55, 1);
  Object_Energy[shot] = 200;     // leaves 20 percent
  Service_Recorder rec;
  Last_Low_Energy_Warning_Time = 0;
  weapon_hit(0, player, shot);
  ASSERT_EQ(rec.count("play_voice_message"), 1);
  EXPECT_EQ(rec.calls_of("play_voice_message")[0].args, (std::vector<i32>{5, 127}));
  Game_Time = now() + 910;
  weapon_hit(0, player, shot);
  EXPECT_EQ(rec.count("play_voice_message"), 1);
  Game_Time = now() + 1;
  weapon_hit(0, player, shot);
  EXPECT_EQ(rec.count("play_voice_message"), 2);
  // Another ship that low gives no warning.
  i32 other = add(16);
  // The hit leaves 100 of 2000, lower than the player's first warning level, and the waiting time
  // has passed too. Only not being the player's ship keeps this unit silent.
  Object_Energy[other] = 300;
  Game_Time = now() + 2000;
  weapon_hit(0, other, shot);
  EXPECT_EQ(rec.count("play_voice_message"), 2);
}

// Fleet 0 is the player's side. An alert also needs a new attack zone, which is why the zones are
// reset for each row and a second identical hit is expected to be silent.
TEST_F(HitsTest, AlertsOnlyWhenExactlyOneSideIsThePlayers) {
  struct {
    const char *what;
    u8 attacker_fleet, target_fleet;
    bool attacker_is_player, target_is_player;
    i32 voice;        // 0 none, 1 under attack, 2 engaging
    bool jump_to_target;
  } cases[] = {
      {"our unit attacked", 1, 0, false, false, 1, true},
      {"we engage an enemy", 0, 1, false, false, 2, false},
      {"both ours", 0, 0, false, false, 0, false},
      {"neither ours", 1, 2, false, false, 0, false},
      {"the player's own shot", 0, 1, true, false, 0, false},
      {"the player's ship hit in a space view", 1, 0, false, true, 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    wb_reset_world();
    reset_attack_zones();
    Player_Object = 0;
    i32 attacker = add(16, c.attacker_fleet, 0, 0);
    i32 target = add(16, c.target_fleet, 5000, 0);
    if (c.attacker_is_player) Player_Object = (u32)attacker;
    if (c.target_is_player) Player_Object = (u32)target;
    // Full energy and a shot of 1 keep the low energy warning out of the voice count when the
    // target is the player's ship.
    Object_Energy[target] = 2000;
    i32 shot = add(55, c.attacker_fleet);
    Object_Energy[shot] = 1;
    // -7 is a marker no unit index gives, so a row without an alert can prove that the value was
    // not written.
    Last_Cycled_Unit = -7;
    Service_Recorder rec;
    weapon_hit(attacker, target, shot);
    auto voices = rec.calls_of("play_voice_message");
    if (c.voice == 0) {
      EXPECT_TRUE(voices.empty());
      EXPECT_EQ(Last_Cycled_Unit, -7);
    } else {
      ASSERT_EQ(voices.size(), 1u);
      EXPECT_EQ(voices[0].args[0], c.voice);
      // The value left is one below the index of our own unit in both alerts: the target when we
      // are attacked, the attacker when we engage.
      EXPECT_EQ(Last_Cycled_Unit, (c.jump_to_target ? target : attacker) - 1);
    }
    // The same place again opens no new zone.
    rec.clear();
    weapon_hit(attacker, target, shot);
    EXPECT_EQ(rec.count("play_voice_message"), 0);
  }
}

// The fixture pairs an attacker of fleet 1 with a computer-run unit of fleet 0 at 1400 of 2000
// energy. That is 30 percent damage, below the 60 it accepts, so by default it neither goes home
// nor tumbles.
class ReactTest : public CombatTest {
 protected:
  void SetUp() override {
    CombatTest::SetUp();
    attacker = add(16, 1, 0, 0);
    unit = add(16, 0, 3000, 0, 100);
    Object_Max_Speed[unit] = 100;
    Object_Combat_Mode[unit] = 2;
    Object_Acceptable_Damage[unit] = 60;
    Object_Energy[unit] = 1400;   // 70 percent
    Fleet[0].Contr = 1;
  }
  i32 attacker = 0, unit = 0;
};

TEST_F(ReactTest, NoReactionForThePlayerRemoteUnitsOrNoAttacker) {
  Object_Strategy[unit] = STRATEGY_PENDING_ATTACK;
  Player_Object = (u32)unit;
  react_to_hit(attacker, unit);
  EXPECT_EQ(Object_Target[unit], 0);
  // The player mark is taken off again so that only the foreign player number can be what stops
  // the reaction here.
  Player_Object = 0;
  Object_Player_No[unit] = 1;
  react_to_hit(attacker, unit);
  EXPECT_EQ(Object_Target[unit], 0);
  // A mine placed in a world has shooter 0: nobody to turn on.
  Object_Player_No[unit] = 0;
  // A real target is set first, so the loop also shows that an attacker index which stands for no
  // unit does not wipe the target already held.
  Object_Target[unit] = attacker;
  for (i32 nobody : {0, 1, (i32)Nof_Universe_Object, -1}) {
    react_to_hit(nobody, unit);
    EXPECT_EQ(Object_Target[unit], attacker) << nobody;
    EXPECT_EQ(Object_Strategy[unit], STRATEGY_PENDING_ATTACK) << nobody;
  }
}

// Health and accepted damage work together: 600 of 2000 is 70 percent damage, over the limit of
// 60, so an idle unit goes home. The row at 400 has 80 percent damage and raises its limit to 90,
// or the go-home rule could come before the switch it tests.
TEST_F(ReactTest, FirstMatchingRuleDecides) {
  struct {
    const char *what;
    i32 type, strategy, combat_mode, energy;
    u8 attacker_fleet;
    i32 target;   // -1 = the attacker
    std::initializer_list<i32> script;
    i32 want_strategy, want_target;   // -1 = the attacker
    u8 acceptable_damage = 60;
  } cases[] = {
      {"idle unit turns on the attacker", 16, 0, 2, 1400, 1, 0, {}, 10, -1},
      {"cruising unit attacks on a draw of 0", 16, 28, 2, 1400, 1, 5, {0}, 26, -1},
      {"cruising unit keeps its target three times in four", 16, 28, 2, 1400, 1, 5, {1}, 28, 5},
      {"cruising unit in mode 1 ignores the hit", 16, 28, 1, 1400, 1, 0, {}, 28, 0},
      {"friendly fire turns it away", 16, 9, 2, 1400, 0, 5, {}, 13, 5},
      {"friendly fire ignored in mode 1", 16, 9, 1, 1400, 0, 5, {}, 9, 5},
      {"friendly fire ignored without a target", 16, 9, 2, 1400, 0, 0, {}, 9, 0},
      {"past its acceptable damage it goes home", 16, 0, 2, 600, 1, 5, {}, 29, 0},
      {"past acceptable damage in a fight it keeps on", 16, 16, 2, 600, 1, 5, {}, 16, 5},
      {"fighting, mode 1, health 70: keeps on a draw of 1", 16, 9, 1, 1400, 1, 5, {1}, 9, 5},
      {"fighting, mode 1, health 70: switches on a draw of 0", 16, 9, 1, 1400, 1, 5, {0}, 9, -1},
      {"fighting, mode 1, health 20: always switches", 16, 9, 1, 400, 1, 5, {}, 9, -1, 90},
      {"fighting: a draw of 4 attacks the attacker", 16, 9, 2, 1400, 1, 5, {4}, 26, -1},
      {"fighter: a draw of 4 and a coin of 1 dogfights", 151, 9, 2, 1400, 1, 5, {4, 1}, 9, -1},
      {"fighter: a draw of 4 and a coin of 0 weaves", 151, 9, 2, 1400, 1, 5, {4, 0}, 46, -1},
      {"intercepted ship evades", 19, 0, 2, 1400, 1, 5, {}, 13, -1},
      {"other types do nothing", 26, 0, 2, 1400, 1, 5, {}, 0, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    clear_random_script();
    Object_Type_No[unit] = c.type;
    // One unit serves all rows, so every field that a row varies is written again, and the class
    // has to follow the type from the type table.
    Object_Class[unit] = (u8)Object_Type.Class[c.type];
    Object_Strategy[unit] = (u8)c.strategy;
    Object_Strategy_Time[unit] = 0;
    Object_Combat_Mode[unit] = (u8)c.combat_mode;
    Object_Energy[unit] = c.energy;
    // An attacker in fleet 0 shares the unit's fleet, which is what makes a row friendly fire.
    Object_Fleet_No[attacker] = c.attacker_fleet;
    Object_Target[unit] = c.target;
    Object_Forced_Target[unit] = 0;
    Object_Acceptable_Damage[unit] = c.acceptable_damage;
    script_random_values(c.script);
    react_to_hit(attacker, unit);
    // A scripted value left over means a rule drew fewer numbers than expected, so this catches a
    // wrong branch even when strategy and target happen to match.
    EXPECT_EQ(random_script_left(), 0);
    EXPECT_EQ(Object_Strategy[unit], c.want_strategy);
    EXPECT_EQ(Object_Target[unit], c.want_target < 0 ? attacker : c.want_target);
  }
}

TEST_F(ReactTest, ABadlyDamagedUnitTumbles) {
  Object_Energy[unit] = 160;   // 8 percent
  Object_Strategy[unit] = STRATEGY_DOGFIGHT;
  Write_Rayon[unit] = 2000;
  // Coin for the tumble, no electric effect, a speed of 60, life 300; spin on
  // the yaw axis, 200, negative; the other two 40 and -20.
  script_random_values({1, 0, 1, 60, 300, 1, 200, 1, 40, -20});
  react_to_hit(attacker, unit);
  EXPECT_EQ(random_script_left(), 0);
  EXPECT_EQ(Object_Strategy[unit], STRATEGY_DEBRIS);
  EXPECT_EQ(Object_Shooter[unit], attacker);
  EXPECT_EQ(Object_Speed[unit], 60);
  EXPECT_EQ(Object_Desired_Speed[unit], 60);
  EXPECT_EQ(Object_Strategy_Time[unit], now() + 300);
  // A radius of 2000 spins ten times slower (2.30 products round down).
  EXPECT_EQ(Object_Thrust_Yaw[unit], -20);
  // A tenth has no exact 2.30 value. Held slightly low, it turns 40 into just under 4, which
  // rounds down to 3, while -20 becomes just over -2 and rounds down to -2.
  EXPECT_EQ(Object_Thrust_Pitch[unit], 3);
  EXPECT_EQ(Object_Thrust_Roll[unit], -2);
  // Tumbling already (a spin of 100..300 kept), it gets no new spin.
  Write_Rayon[unit] = 100;
  Object_Thrust_Pitch[unit] = -150;
  script_random_values({1, 0, 0, 45});
  react_to_hit(attacker, unit);
  EXPECT_EQ(random_script_left(), 0);
  // No spin values are scripted this time, and the old pitch spin must survive unchanged.
  EXPECT_EQ(Object_Thrust_Pitch[unit], -150);
  // A coin of 0 lets it fight on, here with damage it accepts.
  Object_Acceptable_Damage[unit] = 100;
  // The unit is still debris from the tumble, so it needs a waiting strategy again before it can
  // react. At 8 percent health its damage is 92, which the raised limit of 100 accepts.
  Object_Strategy[unit] = STRATEGY_PENDING_ATTACK;
  script_random_values({0});
  react_to_hit(attacker, unit);
  EXPECT_EQ(Object_Strategy[unit], STRATEGY_KEEP_STATION);
}

TEST_F(ReactTest, StructuresOfAComputerFleetCallADefender) {
  Object_Type_No[unit] = 31;   // a building
  // An idle ship of the same fleet, staying where it is.
  i32 defender = add(16, 0, 9000, 0);
  Object_Strategy[defender] = STRATEGY_STAY;
  Object_Combat_Mode[defender] = 2;
  // The player-run case comes first, while the defender has no target yet; after a successful
  // call, a target of 0 could no longer show that nobody was called.
  Fleet[0].Contr = 0;
  react_to_hit(attacker, unit);
  EXPECT_EQ(Object_Target[defender], 0) << "a player's fleet calls nobody";
  Fleet[0].Contr = 1;
  react_to_hit(attacker, unit);
  EXPECT_EQ(Object_Target[defender], attacker);
}

// The first call turns the shot into an arc: it takes its radius from the blast radius table,
// stamps the scan time and stops the shot. Later calls on the same object must not repeat the
// setup.
TEST_F(ReactTest, ElectricArc) {
  Weapon_Blast_Radius[9] = 1500;
  i32 arc = add(82);
  Object_Strategy[arc] = STRATEGY_STRAIGHT_SHOT;
  Object_Desired_Speed[arc] = 70;
  EXPECT_EQ(start_electric_arc(arc), arc);
  EXPECT_EQ(Object_Strategy[arc], STRATEGY_ELECTRIC_ARC);
  EXPECT_EQ(Object_Rayon[arc], 1500);
  EXPECT_EQ(Object_Scan_Time[arc], now());
  EXPECT_EQ(Object_Desired_Speed[arc], 0);
  // Already an arc: only the speed.
  Write_Rayon[arc] = 7;
  Object_Desired_Speed[arc] = 70;
  start_electric_arc(arc);
  // The 7 is a marker: a repeated setup would have put the table's 1500 back.
  EXPECT_EQ(Object_Rayon[arc], 7);
  EXPECT_EQ(Object_Desired_Speed[arc], 0);
}

}  // namespace
