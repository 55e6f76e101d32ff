// The per-step update of weapon objects, arcs and beams, and the AI steps
// of objects that end at their time.
#include "ai_fixture.h"
#include "core/fixed.h"
#include "game/ai.h"
#include "game/orders.h"
#include "world/pools.h"
#include "world/slots.h"
#include "world/strategies.h"
#include "world/trees.h"

namespace {

constexpr i32 FIGHTER = 151, MISSILE = 100, ELECTRIC_DETONATER_WEAPON = 82, LASER = 85, FIRE = 129,
              ONE_POLY_DEBRIS = 3, EXPLOSION = 1;

// update_special_objects works through the active list, so its tests fill that list first;
// execute_strategy is handed a single object.
class Special : public AiWorld {
 protected:
  void activate_list(std::initializer_list<i32> objects) {
    Nof_Active_Object = 0;
    for (i32 o : objects) Active_Object_List[Nof_Active_Object++] = (u32)o;
  }
  static void identity(i32 *m) {
    for (int k = 0; k < 9; ++k) m[k] = (k % 4 == 0) ? FIXED_ONE_2_30 : 0;
  }
};

TEST_F(Special, FlownDistancesGrowForWeaponsInFlight) {
  struct Case {
    i32 strategy, grows;
  } cases[] = {{1, 1}, {2, 1}, {39, 1}, {40, 1}, {41, 0}, {42, 0}, {9, 0}};
  // One update adds the speed to the distance flown, 1000 + 300 = 1300, for strategies 1, 2, 39
  // and 40; under 41, 42 and 9 the distance stays.
  for (const Case &c : cases) {
    i32 o = add(MISSILE, 1);
    Object_Strategy[o] = (u8)c.strategy;
    Object_Speed[o] = 300;
    Object_Distance[o] = 1000;
    activate_list({o});
    update_special_objects();
    EXPECT_EQ(Object_Distance[o], c.grows ? 1300 : 1000) << c.strategy;
  }
  i32 fast = add(MISSILE, 1);
  Object_Strategy[fast] = STRATEGY_HOMING_WEAPON;
  Object_Speed[fast] = INT32_MAX;
  // The plain sum would overflow 32 bits; the distance has to stop at INT32_MAX instead of
  // wrapping to a negative value.
  Object_Distance[fast] = INT32_MAX - 5;
  activate_list({fast});
  update_special_objects();
  EXPECT_EQ(Object_Distance[fast], INT32_MAX) << "saturates";
}

TEST_F(Special, ArcSizeInFlightAndAfter) {
  i32 arc = wb_add_object(96, 8, ELECTRIC_DETONATER_WEAPON);
  Object_Active[arc] = 1;
  Object_Strategy[arc] = STRATEGY_STRAIGHT_SHOT;
  activate_list({arc});
  update_special_objects();
  EXPECT_EQ(Object_Rayon[arc], 2000);
  // A made-up value shows where the radius comes from: once the strategy becomes
  // STRATEGY_ELECTRIC_ARC, entry 9 of this table replaces the 2000 used in flight.
  Weapon_Blast_Radius[9] = 7777;
  Object_Strategy[arc] = STRATEGY_ELECTRIC_ARC;
  update_special_objects();
  EXPECT_EQ(Object_Rayon[arc], 7777);

  // Built with the same counts as the arc, so it is the type number that leaves this shot's radius
  // at 5.
  i32 other_shot = wb_add_object(96, 8, MISSILE);
  Object_Strategy[other_shot] = STRATEGY_STRAIGHT_SHOT;
  Write_Rayon[other_shot] = 5;
  activate_list({other_shot});
  update_special_objects();
  EXPECT_EQ(Object_Rayon[other_shot], 5) << "only the electric detonator is an arc in flight";
}

// The shooter at z 300 and the target at z 5300 share x and y, so a beam between them runs 5000
// along +z, the direction its identity matrix already gives. Row 3 of the slot table belongs to
// the shooter's unit type; -1 there means no launch slot. Object_Scan_Time holds the firing time,
// 10 ticks ago.
class Beams : public Special {
 protected:
  i32 shooter, target, beam;
  void SetUp() override {
    Special::SetUp();
    shooter = add(FIGHTER, 1, 100, 200, 300);
    Object_Unit_Type[shooter] = 3;
    target = add(FIGHTER, 0, 100, 200, 5300);
    beam = wb_add_object(8, 6, LASER);
    Object_Active[beam] = 1;
    Object_Strategy[beam] = STRATEGY_LASER_BEAM;
    Object_Shooter[beam] = (i16)shooter;
    Object_Range[beam] = 20000;
    Object_Scan_Time[beam] = NOW - 10;
    set_target(beam, target, 1);
    identity(Object_Matrix[beam]);
    for (i32 &slot : Weapon_Kind_Slot[3]) slot = -1;
    activate_list({beam});
  }
  void TearDown() override {
    // The slot table is global, so a slot set by one test is taken out before the next.
    for (i32 &slot : Weapon_Kind_Slot[3]) slot = -1;
    Special::TearDown();
  }
  void expect_shape(i32 length) {
    // Points come in pairs, one at the beam's start and one at its far end: on the axis, at x +5,
    // at x -5 and at y +5. z is relative to the beam's position, so the far points carry the
    // length itself.
    const i32 expected[8][3] = {{0, 0, 0}, {0, 0, length}, {5, 0, length}, {5, 0, 0},
                                {-5, 0, length}, {-5, 0, 0}, {0, 5, length}, {0, 5, 0}};
    for (int p = 0; p < 8; ++p)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Local_Coordinate[Object_First_Coord[beam] + p][k], expected[p][k]) << "point " << p << " axis " << k;
  }
};

TEST_F(Beams, StretchedFromTheShootersLaunchPointToTheTarget) {
  // The shooter's unit type 3 and this slot number lead to Launch_Coord[3][1]. The 1000 there
  // moves the start from z 300 to 1300 and leaves 5300 - 1300 = 4000 of beam.
  Weapon_Kind_Slot[3][22] = 1;
  Launch_Coord[3][1][0][0] = 0;
  Launch_Coord[3][1][0][1] = 0;
  Launch_Coord[3][1][0][2] = 1000;
  Object_Transformed[beam] = 1;
  update_special_objects();
  EXPECT_EQ(Object_Position[beam][0], 100);
  EXPECT_EQ(Object_Position[beam][2], 1300) << "the launch point turned by the beam's last direction";
  expect_shape(4000);
  EXPECT_EQ(Object_Transformed[beam], 0);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(Object_Steer_Matrix[beam][k], Object_Matrix[beam][k]);
  // Straight along +z: the rebuilt matrix is the identity.
  EXPECT_EQ(Object_Matrix[beam][0], FIXED_ONE_2_30);
  EXPECT_EQ(Object_Matrix[beam][8], FIXED_ONE_2_30);
}

TEST_F(Beams, WithoutALaserSlotItStartsAtTheShooter) {
  Object_Unit_Type[shooter] = 200;   // no unit type at all
  // Both lookups that find no slot end the same way: the beam starts at the shooter's position and
  // is 5300 - 300 = 5000 long.
  update_special_objects();
  EXPECT_EQ(Object_Position[beam][2], 300);
  expect_shape(5000);
  Object_Unit_Type[shooter] = 3;      // a type with no slot for the beam
  update_special_objects();
  expect_shape(5000);
}

TEST_F(Beams, RemovedWhenItsTimeIsUpOrAnEndIsGone) {
  // Both limits are inclusive: the beam goes at exactly 455 ticks, and a target at z 20300 is
  // 20000 from the shooter, equal to the range, and already too far.
  struct Case {
    const char *why;
    i32 age;
    bool shooter_on, target_on;
    i32 target_z;
    u8 active;
  } cases[] = {
      {"burning", 454, true, true, 5300, 1},
      {"455 ticks after its firing", 455, true, true, 5300, 0},
      {"the target destroyed", 10, true, false, 5300, 0},
      {"the shooter destroyed", 10, false, true, 5300, 0},
      {"the target out of range", 10, true, true, 20300, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Rebuilds the world, since the case before may have removed the beam or switched off one of
    // its ends.
    SetUp();
    Object_Scan_Time[beam] = NOW - c.age;
    Object_Active[shooter] = c.shooter_on;
    Object_Active[target] = c.target_on;
    Write_Position[target][2] = c.target_z;
    update_special_objects();
    EXPECT_EQ(Object_Active[beam], c.active);
  }
  SetUp();
  Object_Shooter[beam] = 4000;
  update_special_objects();
  EXPECT_EQ(Object_Active[beam], 0) << "a shooter that is no object";
}

TEST_F(Beams, OtherPointCountsAreNeverReshaped) {
  // The beam was built with eight coordinates, so the eight 42s can be checked although its count
  // now says 7.
  Object_Nof_Coord[beam] = 7;
  i32 first = Object_First_Coord[beam];
  for (int p = 0; p < 8; ++p) Local_Coordinate[first + p][2] = 42;
  update_special_objects();
  EXPECT_EQ(Object_Active[beam], 1);
  EXPECT_EQ(Object_Position[beam][2], 0) << "not moved";
  for (int p = 0; p < 8; ++p) EXPECT_EQ(Local_Coordinate[first + p][2], 42);
  Object_Scan_Time[beam] = NOW - 455;
  update_special_objects();
  EXPECT_EQ(Object_Active[beam], 0) << "but still removed on time";
}

TEST_F(Special, DebrisWaitsForAQuarterOfTheExplosionsToBeFree) {
  Type_Object_Row &row = Type_Object_List[EXPLOSION];
  row.Count = 12;
  std::vector<i32> explosions;
  for (int k = 0; k < 12; ++k) {
    i32 e = add(EXPLOSION, 0);
    row.Object[k] = (u32)e;
    explosions.push_back(e);
  }
  // The first four never count, free or not.
  for (int k = 0; k < 4; ++k) Object_Active[explosions[k]] = 0;
  // Indices 4 and 11 are the first and last that count, which makes two free, one short of the
  // three needed.
  Object_Active[explosions[4]] = Object_Active[explosions[11]] = 0;
  i32 debris = add(ONE_POLY_DEBRIS, 0);
  Object_Strategy[debris] = STRATEGY_DEBRIS;
  Object_Strategy_Time[debris] = NOW;
  execute_strategy(debris);
  EXPECT_EQ(Object_Active[debris], 1) << "two free of 12 >> 2 = 3";
  // This frees the third explosion, but the next call still waits because the time is NOW + 1:
  // both conditions have to hold.
  Object_Active[explosions[7]] = 0;
  Object_Strategy_Time[debris] = NOW + 1;
  execute_strategy(debris);
  EXPECT_EQ(Object_Active[debris], 1) << "not yet its time";
  Object_Strategy_Time[debris] = NOW;
  execute_strategy(debris);
  EXPECT_EQ(Object_Active[debris], 0) << "three free: it explodes";
  // The row is global and still names this test's objects, so it is emptied for the tests that
  // follow.
  row.Count = 0;
}

TEST_F(Special, DisabledUnitEndsOnlyWhenItIsARoot) {
  i32 unit = add(FIGHTER, 0);
  i32 part = add(FIGHTER, 0);
  Object_Parent[part] = (i16)unit;
  for (i32 o : {unit, part}) {
    Object_Strategy[o] = STRATEGY_DEBRIS;
    Object_Strategy_Time[o] = NOW;
    // A unit's end is read from its energy dropping to 0; the part, having a parent, keeps its
    // 5000.
    Object_Max_Energy[o] = Object_Energy[o] = 5000;
    execute_strategy(o);
  }
  EXPECT_EQ(Object_Energy[unit], 0);
  EXPECT_EQ(Object_Energy[part], 5000);
}

TEST_F(Special, TimedEnds) {
  i32 arc = add(ELECTRIC_DETONATER_WEAPON, 1);
  Object_Strategy[arc] = STRATEGY_ELECTRIC_ARC;
  // At 910 ticks the arc is still alive and 911 ends it, whereas a beam goes at exactly 455.
  Object_Scan_Time[arc] = NOW - 910;
  execute_strategy(arc);
  EXPECT_EQ(Object_Active[arc], 1);
  Object_Scan_Time[arc] = NOW - 911;
  execute_strategy(arc);
  EXPECT_EQ(Object_Active[arc], 0) << "an arc lives 910 ticks";

  i32 wave = add(MISSILE, 1);
  Object_Strategy[wave] = STRATEGY_SHOCK_WAVE;
  // A shock wave's end depends on its scale, not on a time: 99 goes on, 100 ends it.
  Object_Scale[wave][0] = 99;
  execute_strategy(wave);
  EXPECT_EQ(Object_Active[wave], 1);
  Object_Scale[wave][0] = 100;
  execute_strategy(wave);
  EXPECT_EQ(Object_Active[wave], 0) << "a shock wave ends fully grown";

  i32 ship = add(FIGHTER, 1);
  i32 fire = add(FIRE, 1);
  // Attached first, so that ending the fire must also undo the link while the ship stays active.
  attach_child_object(ship, fire);
  Object_Strategy[fire] = STRATEGY_TIMED;
  Object_Strategy_Time[fire] = NOW + 1;
  execute_strategy(fire);
  EXPECT_EQ(Object_Active[fire], 1);
  Object_Strategy_Time[fire] = NOW;
  execute_strategy(fire);
  EXPECT_EQ(Object_Active[fire], 0);
  EXPECT_EQ(Object_Parent[fire], ROOT_PARENT) << "a fire is taken off its ship";
  EXPECT_EQ(Object_Active[ship], 1);
}

}  // namespace
